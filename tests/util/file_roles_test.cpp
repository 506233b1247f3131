// Every file role needs its own file: runs through the real binary that name
// one file twice, under different spellings and links, must end before any
// file is created or truncated, and leave every file as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// Stands for the absolute path of the run's folder in arguments and messages.
const char kDirMark[] = "@";

// One small, fast run; rows override any of these (a later option wins).
const std::vector<std::string> kCommonArgs = {
    "--input",        "mine.fa", "--output", "out.fa", "--quiet",
    "--mivra_iters",  "1",       "--mivra_nperiter",   "2",
    "--k",            "8"};

struct Row {
  const char *Name;
  std::vector<std::string> Args;  // after kCommonArgs
  // The fatal message; empty: the run must succeed.
  std::string Message;
};

void PrintTo(const Row &row, std::ostream *os) { *os << row.Name; }

const Row kRows[] = {
    // One file under different spellings and links.
    {"SameName", {"--output", "mine.fa"},
     "--output would overwrite --input (mine.fa)"},
    {"DotSlashPrefix", {"--output", "./mine.fa"},
     "--output would overwrite --input (./mine.fa)"},
    {"AbsolutePath", {"--output", "@/mine.fa"},
     "--output would overwrite --input (@/mine.fa)"},
    {"ParentOfSubfolder", {"--accout", "sub/../mine.fa"},
     "--accout would overwrite --input (sub/../mine.fa)"},
    {"SymbolicLink", {"--input", "link.fa", "--output", "mine.fa"},
     "--output would overwrite --input (mine.fa)"},
    {"HardLink", {"--log", "hard.fa"},
     "--log would overwrite --input (hard.fa)"},
    {"DanglingLinkAndItsTarget",
     {"--output", "dangling.fa", "--accout", "sub/target.fa"},
     "--output and --accout name the same file (dangling.fa)"},
    // Each pair of roles among input, output, accout, log and option file.
    {"AccoutOverInput", {"--accout", "mine.fa"},
     "--accout would overwrite --input (mine.fa)"},
    {"OutputAndAccoutNew", {"--output", "same.fa", "--accout", "same.fa"},
     "--output and --accout name the same file (same.fa)"},
    {"OutputAndLogExisting", {"--output", "old.fa", "--log", "./old.fa"},
     "--output and --log name the same file (old.fa)"},
    {"AccoutAndLog", {"--log", "@/acc.fa", "--accout", "acc.fa"},
     "--accout and --log name the same file (acc.fa)"},
    {"OutputOverOptionFile", {"file:", "opts.txt", "--output", "opts.txt"},
     "--output would overwrite file: (opts.txt)"},
    {"AccoutOverNestedOptionFile",
     {"file:", "nested.txt", "--accout", "./opts.txt"},
     "--accout would overwrite file: (./opts.txt)"},
    {"LogOverOptionFile", {"file:", "opts.txt", "--log", "opts.txt"},
     "--log would overwrite file: (opts.txt)"},
    {"ClashInsideOptionFile", {"file:", "clash.txt"},
     "--output would overwrite --input (mine.fa)"},
    // The benchmark tools' file options.
    {"TruthoutOverInput", {"--truthout", "mine.fa"},
     "--truthout would overwrite --input (mine.fa)"},
    {"OutputAndTruthout", {"--truthout", "out.fa"},
     "--output and --truthout name the same file (out.fa)"},
    {"ScoreoutOverScore", {"--score", "old.fa", "--scoreout", "old.fa"},
     "--scoreout would overwrite --score (old.fa)"},
    // Non-regular files may serve several roles.
    {"DevNullForEveryOutput",
     {"--output", "/dev/null", "--accout", "/dev/null", "--log", "/dev/null"},
     ""},
};

std::string WithDir(std::string text, const std::string &dir) {
  size_t pos = text.find(kDirMark);
  if (pos != std::string::npos) text.replace(pos, 1, dir);
  return text;
}

// Every entry below `dir`: regular files by their bytes, links by their
// target, folders by name.
std::map<std::string, std::string> Snapshot(const std::string &dir) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry &entry :
       fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    if (entry.is_symlink())
      entries[name] = "link to " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      entries[name] = ReadFile(entry.path().string());
    else
      entries[name] = "folder";
  }
  return entries;
}

class FileRolesTest : public testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    fs::copy_file(DataPath("species-12.fa"), dir_ + "/mine.fa");
    WriteFile(dir_ + "/old.fa", "an earlier run's output\n");
    WriteFile(dir_ + "/opts.txt", "--quiet  # nothing that changes the run\n");
    WriteFile(dir_ + "/nested.txt", "file: opts.txt\n");
    WriteFile(dir_ + "/clash.txt", "--output mine.fa\n");
    fs::create_directory(dir_ + "/sub");
    fs::create_symlink("mine.fa", dir_ + "/link.fa");
    fs::create_hard_link(dir_ + "/mine.fa", dir_ + "/hard.fa");
    fs::create_symlink("sub/target.fa", dir_ + "/dangling.fa");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string dir_;
};

TEST_P(FileRolesTest, EndsBeforeTouchingAnyFile) {
  const Row &row = GetParam();
  std::vector<std::string> args = kCommonArgs;
  for (const std::string &arg : row.Args) args.push_back(WithDir(arg, dir_));
  const std::map<std::string, std::string> before = Snapshot(dir_);

  RunResult run = RunMivra(args, dir_);

  if (row.Message.empty()) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_EQ(run.status, 1);
    const std::string tail =
        "\n---Fatal error---\n" + WithDir(row.Message, dir_) + "\n";
    ASSERT_GE(run.err.size(), tail.size()) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - tail.size()), tail);
    EXPECT_EQ(run.out, "");
  }
  // No file changed, none removed, none created.
  EXPECT_EQ(Snapshot(dir_), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, FileRolesTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row> &info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
