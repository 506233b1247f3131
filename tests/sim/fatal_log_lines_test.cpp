// A run that ends at its first alignment (a score of the wrong sign) has
// written the candidate's Query line to the log before the error, at every
// thread count: candidates are scored ahead of their commit, but the log
// reads as if each were scored where it is committed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "support/test_files.h"

namespace {

using testing_support::DataPath;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RunMivra;

class FatalLogLines : public testing::TestWithParam<const char *> {
 protected:
  // Two threads on a one-core machine would otherwise be capped to one.
  void SetUp() override { setenv("MIVRA_THREADS_UNCAPPED", "1", 1); }
  void TearDown() override { unsetenv("MIVRA_THREADS_UNCAPPED"); }
};

TEST_P(FatalLogLines, QueryLineStandsBeforeTheScoreError) {
  const std::string dir = MakeTempDir();
  const auto run = RunMivra({"--input", DataPath("species-12.fa"), "--output",
                             "o.fa", "--match", "0", "--log", "run.log",
                             "--threads", GetParam(), "--quiet"},
                            dir);
  ASSERT_EQ(run.status, 1) << run.err;
  const std::string log = ReadFile(dir + "/run.log");
  const size_t query = log.find("\n Query ch0/");
  const size_t fatal = log.find("---Fatal error---\nMatch score should be +ve");
  ASSERT_NE(query, std::string::npos) << log;
  ASSERT_NE(fatal, std::string::npos) << log;
  EXPECT_LT(query, fatal);
  // One candidate only, and no Div line: its first alignment failed.
  EXPECT_EQ(log.find(" Query ", query + 8), std::string::npos) << log;
  EXPECT_EQ(log.find("  Div "), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Threads, FatalLogLines, testing::Values("1", "2"),
                         [](const testing::TestParamInfo<const char *> &info) {
                           return std::string("threads") + info.param;
                         });

}  // namespace
