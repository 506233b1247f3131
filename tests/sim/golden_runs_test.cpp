// Whole runs on bundled data compared byte for byte with files checked in
// under tests/golden/: output, accepted chimeras and the log (start and end
// times, elapsed time, peak memory and the program path masked). They pin the
// order and number of every random draw, which no self-consistency check
// can. MIVRA_GOLDEN_UPDATE=1 rewrites the files after an intended change.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/log_mask.h"
#include "support/test_files.h"

namespace {

using namespace testing_support;

struct GoldenCase {
  const char *Name;
  const char *Input;  // bundled data file, or a file under tests/golden/
  std::vector<std::string> Options;
};

void PrintTo(const GoldenCase &c, std::ostream *os) { *os << c.Name; }

std::string GoldenDir() { return std::string(MIVRA_SOURCE_DIR) + "/tests/golden"; }

std::string InputPath(const std::string &name) {
  const std::string local = GoldenDir() + "/" + name;
  return FileExists(local) ? local : DataPath(name);
}

class GoldenRun : public ::testing::TestWithParam<GoldenCase> {};

// Runs the case with Threads words ("--threads N", or none for the
// default) after its options, and compares with the checked-in files; the
// thread words are taken out of the log's command line, the one place they
// show.
void CheckAgainstGolden(const GoldenCase &c, const std::vector<std::string> &Threads,
                        bool update) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/in.fa", ReadFile(InputPath(c.Input)));
  std::vector<std::string> args = {"--input", "in.fa", "--output", "output.fa",
                                   "--accout", "accout.fa", "--log", "run.log",
                                   "--quiet"};
  args.insert(args.end(), c.Options.begin(), c.Options.end());
  args.insert(args.end(), Threads.begin(), Threads.end());
  std::string ThreadWords;
  for (const std::string &word : Threads) ThreadWords += " " + word;
  const RunResult r = RunMivra(args, dir);
  ASSERT_EQ(r.status, 0) << r.err;

  const std::string expected_dir = GoldenDir() + "/" + c.Name;
  if (update) mkdir(expected_dir.c_str(), 0755);
  for (const char *file : {"output.fa", "accout.fa", "run.log"}) {
    std::string got = ReadFile(dir + "/" + file);
    if (std::string(file) == "run.log") {
      got = MaskRunLog(got);
      const size_t at = ThreadWords.empty() ? std::string::npos : got.find(ThreadWords);
      if (at != std::string::npos) got.erase(at, ThreadWords.size());
    }
    const std::string expected_path = expected_dir + "/" + file;
    if (update) {
      WriteFile(expected_path, got);
      continue;
    }
    const std::string expected = ReadFile(expected_path);
    // Whole files are too large to print; the first differing line says
    // where the runs part.
    if (got != expected) {
      std::istringstream g(got), e(expected);
      std::string gl, el;
      unsigned line = 0;
      while (true) {
        const bool gm = static_cast<bool>(std::getline(g, gl));
        const bool em = static_cast<bool>(std::getline(e, el));
        ++line;
        if (!gm || !em || gl != el) break;
      }
      ADD_FAILURE() << c.Name << "/" << file << ThreadWords << " differs at line "
                    << line << "\n  expected: " << el << "\n  got:      " << gl;
    }
  }
}

TEST_P(GoldenRun, FilesMatchCheckedIn) {
  CheckAgainstGolden(GetParam(), {}, getenv("MIVRA_GOLDEN_UPDATE") != nullptr);
}

// The same files whatever the number of threads that score candidates.
TEST_P(GoldenRun, FilesMatchCheckedInOnOneAndTwoThreads) {
  for (const char *n : {"1", "2"}) CheckAgainstGolden(GetParam(), {"--threads", n}, false);
}

INSTANTIATE_TEST_SUITE_P(
    BundledData, GoldenRun,
    ::testing::Values(
        GoldenCase{"defaults", "species-12.fa", {"--mivra_iters", "4", "--mivra_nperiter", "40"}},
        GoldenCase{"window_acc",
                   "species-12.fa",
                   {"--mivra_divlo", "80", "--mivra_divhi", "97", "--mivra_acc", "20"}},
        GoldenCase{"expab_noise",
                   "species-12.fa",
                   {"--mivra_expab", "2", "--mivra_abnoisepct", "30", "--randseed", "7",
                    "--mivra_iters", "3", "--mivra_nperiter", "60"}},
        GoldenCase{"k4", "species-12.fa", {"--k", "4", "--mivra_iters", "3", "--mivra_nperiter", "50"}},
        GoldenCase{"mixed_case",
                   "mixed-30.fa",
                   {"--randseed", "3", "--mivra_iters", "3", "--mivra_nperiter", "40",
                    "--mivra_divlo", "85", "--mivra_divhi", "99"}},
        GoldenCase{"segments_window",
                   "v4-200.fa",
                   {"--mivra_minm", "2", "--mivra_maxm", "3", "--mivra_divlo", "90",
                    "--mivra_divhi", "99", "--mivra_iters", "3", "--mivra_nperiter", "60"}}),
    [](const ::testing::TestParamInfo<GoldenCase> &info) {
      return std::string(info.param.Name);
    });

}  // namespace
