// A run's outputs appear together or not at all: a run stopped by a signal
// or failing on a write leaves the files of the run before it byte for byte
// as they were, and no staging file or folder of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DataPath;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RunMivra;

// Every file below `dir` (relative name -> bytes), folders as "name/".
std::map<std::string, std::string> Snapshot(const std::string &dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry &entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    files[entry.is_directory() ? name + "/" : name] =
        entry.is_directory() ? "" : ReadFile(entry.path().string());
  }
  return files;
}

std::vector<std::string> Expand(const std::vector<std::string> &words,
                                const std::string &dir) {
  std::vector<std::string> out;
  for (std::string word : words) {
    for (size_t at = word.find('@'); at != std::string::npos;
         at = word.find('@', at + dir.size()))
      word.replace(at, 1, dir);
    out.push_back(word);
  }
  return out;
}

// Every output a simulation writes, beside the reads' own.
std::vector<std::string> AllOutputs(const std::string &input,
                                    std::vector<std::string> more) {
  std::vector<std::string> args = {
      "--input", DataPath(input), "--output", "@/o.fa", "--accout", "@/a.fa",
      "--truthout", "@/t.tsv", "--derepout", "@/d.fa", "--mivra_iters", "2",
      "--mivra_nperiter", "8", "--quiet"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The run before: complete outputs, FASTQ and read truth included.
std::map<std::string, std::string> EarlierRun(const std::string &dir) {
  const auto earlier = RunMivra(Expand(
      AllOutputs("species-12.fa", {"--depth", "100", "--fastqout", "@/fq",
                                   "--readtruth", "@/rt.tsv.gz"}),
      dir));
  EXPECT_EQ(earlier.status, 0) << earlier.err;
  return Snapshot(dir);
}

// Starts the program with the stop signals at their defaults (a shell's
// background job would have SIGINT ignored).
pid_t Start(const std::vector<std::string> &args) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (int number : {SIGINT, SIGTERM, SIGHUP}) signal(number, SIG_DFL);
  if (freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
  static char program[] = MIVRA_BINARY;
  std::vector<char *> argv = {program};
  for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  execv(program, argv.data());
  _exit(127);
}

// Waits until the run is writing `path` (some bytes already out); false if
// the run ended first.
bool RunIsWriting(pid_t pid, const std::string &path) {
  for (;;) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    usleep(50000);
  }
}

class StoppedRun : public testing::TestWithParam<int> {};

TEST_P(StoppedRun, LeavesTheEarlierOutputsAndNoStrayFile) {
  const int signal_number = GetParam();
  const std::string dir = MakeTempDir();
  const auto before = EarlierRun(dir);
  const pid_t pid = Start(Expand(
      AllOutputs("v4-200.fa", {"--depth", "2000000", "--fastqout", "@/fq",
                               "--readtruth", "@/rt.tsv.gz"}),
      dir));
  ASSERT_TRUE(RunIsWriting(pid, dir + "/fq/mivra_S1_L001_R1_001.fastq.gz.tmp"))
      << "the run ended before it wrote its FASTQ files";
  ASSERT_EQ(kill(pid, signal_number), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Ended by the signal itself: a shell reports 128 + its number.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), signal_number);
  EXPECT_EQ(Snapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedRun,
                         testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int> &info) {
                           return std::string(info.param == SIGINT ? "Int"
                                                                   : "Term");
                         });

struct FailedWriteCase {
  const char *name;
  std::vector<std::string> more;  // after AllOutputs; "@" is the folder
  const char *message;
  bool full_disk;  // @/small is a file system of 200 kB
};

class FailedWrite : public testing::TestWithParam<FailedWriteCase> {};

// A write that fails late (after the simulation, the derep file and the
// truth were complete) still changes no output, and names the real cause.
TEST_P(FailedWrite, ChangesNoOutput) {
  const FailedWriteCase &c = GetParam();
  const std::string dir = MakeTempDir();
  const auto before = EarlierRun(dir);
  const std::string small = dir + "/small";
  if (c.full_disk) {
    fs::create_directory(small);
    if (system(("mount -t tmpfs -o size=200k tmpfs " + small +
                " 2>/dev/null").c_str()) != 0) {
      fs::remove(small);
      GTEST_SKIP() << "cannot mount a small file system (needs root)";
    }
  }
  const auto result =
      RunMivra(Expand(AllOutputs("species-12.fa", c.more), dir));
  std::map<std::string, std::string> after;
  if (c.full_disk) {
    EXPECT_TRUE(fs::is_empty(small)) << "the run left files on the full disk";
    EXPECT_EQ(system(("umount " + small).c_str()), 0);
    fs::remove(small);
  }
  EXPECT_EQ(result.status, 1) << result.err;
  const std::string message = Expand({c.message}, dir)[0];
  EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
  EXPECT_EQ(Snapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedWrite,
    testing::Values(
        FailedWriteCase{"ReadTruthOnAFullDevice",
                        {"--depth", "3000", "--fastqout", "@/fq",
                         "--readtruth", "/dev/full"},
                        "Cannot write /dev/full: No space left on device",
                        false},
        FailedWriteCase{"FastqOnAFullDisk",
                        {"--depth", "3000", "--fastqout", "@/small/fq"},
                        "Cannot write @/small/fq/mivra_S1_L001_R1_001.fastq.gz"
                        ": No space left on device",
                        true},
        // The samples' FASTQ files are copied in from their own runs.
        FailedWriteCase{"SamplesFastqOnAFullDisk",
                        {"--depth", "3000", "--samples", "3", "--fastqout",
                         "@/small/fq"},
                        "Cannot write @/small/fq/S1_S1_L001_R1_001.fastq.gz"
                        ": No space left on device",
                        true}),
    [](const testing::TestParamInfo<FailedWriteCase> &info) {
      return std::string(info.param.name);
    });

}  // namespace
