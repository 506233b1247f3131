// The pages' version line names the commit the binary was built from (git
// describe at build time), or says it was built outside git; the log and
// --version keep their fixed line (tests/sim/run_test.cpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "report/build_commit.h"
#include "report/html_page.h"
#include "report/report_test_support.h"
#include "support/test_files.h"

namespace {

using testing_support::FileExists;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;

// What cmake/build-commit.cmake writes for `source_dir`, with `env` before
// the command (e.g. a GIT_DIR that is no repository).
std::string MadeCommitSource(const std::string &source_dir, const std::string &env) {
  const std::string out = MakeTempDir() + "/commit.cpp";
  const std::string command = env + " cmake -DSOURCE_DIR='" + source_dir + "' -DOUTPUT='" +
                              out + "' -P '" MIVRA_SOURCE_DIR "/cmake/build-commit.cmake'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadFile(out);
}

TEST(VersionLineTest, PageNamesTheCommitItWasBuiltFrom) {
  const std::string dir = MakeTempDir();
  auto args = report_test::ExampleRunArgs();
  args.insert(args.end(), {"--quiet", "--report", "r.html"});
  const RunResult run = RunMivra(args, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = ReadFile(dir + "/r.html");
  std::smatch line;
  ASSERT_TRUE(std::regex_search(page, line, std::regex("id=\"version\">([^<]*)</p>")));
  EXPECT_EQ(line[1], report::VersionLine());
  EXPECT_EQ(page.find("v1.0.exported"), std::string::npos);

  const std::string commit = report::kBuildCommit;
  const bool from_git = FileExists(MIVRA_SOURCE_DIR "/.git");
  if (!from_git) {
    EXPECT_EQ(line[1], "mivra v1.0 (exported, no git commit)");
    return;
  }
  EXPECT_EQ(line[1], "mivra v1.0 (commit " + commit + ")");
  // A commit git knows, as describe names it (a tag or an abbreviated hash).
  const std::string hash = std::regex_replace(commit, std::regex("^.*-g|-dirty$"), "");
  const std::string check = "git -C '" MIVRA_SOURCE_DIR "' cat-file -e '" + hash +
                            "^{commit}' 2>/dev/null";
  EXPECT_EQ(std::system(check.c_str()), 0) << commit;
}

TEST(VersionLineTest, CommitSourceInAndOutsideGit) {
  if (!FileExists(MIVRA_SOURCE_DIR "/.git")) GTEST_SKIP() << "not built from git";
  const std::string outside = MadeCommitSource(MIVRA_SOURCE_DIR, "GIT_DIR=/nonexistent");
  EXPECT_NE(outside.find("kBuildCommit = \"exported\";"), std::string::npos) << outside;
  const std::string inside = MadeCommitSource(MIVRA_SOURCE_DIR, "");
  EXPECT_TRUE(std::regex_search(inside, std::regex("kBuildCommit = \"[^\"]+\";")));
  EXPECT_EQ(inside.find("\"exported\""), std::string::npos) << inside;
}

}  // namespace
