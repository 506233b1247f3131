// --run_quality moves the built-in MiSeq profile toward a better or worse
// run: the share of pairs DADA2's tutorial filter keeps, measured from the
// written FASTQ by --read_stats, lands on the documented points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fastq_run_support.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;

// The tutorial filter's pass share of a run of 3,000 pairs written with
// `more`, as --statsout gives it (R1 column: one figure per pair).
double TutorialFilterPass(const std::vector<std::string> &more) {
  const std::string dir = testing_support::MakeTempDir();
  RunResult run = RunMivra(fastq_test::RunArgs(3000, more), dir);
  EXPECT_EQ(run.status, 0) << run.err;
  run = RunMivra({"--read_stats",
                  dir + "/" + fastq_test::kR1Name + "," + dir + "/" + fastq_test::kR2Name,
                  "--statsout", "stats.tsv", "--quiet"},
                 dir);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string table = ReadFile(dir + "/stats.tsv");
  const std::string figure = "\ntutorial_filter_pass\t";
  const size_t at = table.find(figure);
  EXPECT_NE(at, std::string::npos) << table;
  return at == std::string::npos ? -1.0 : std::stod(table.substr(at + figure.size()));
}

struct LevelCase {
  const char *name;
  const char *level;
  double pass;  // docs/reads.md, "Run quality"
};

void PrintTo(const LevelCase &c, std::ostream *os) { *os << c.name; }

class RunQuality : public ::testing::TestWithParam<LevelCase> {};

// 3,000 pairs pass or fail independently given the model: the binomial
// spread is at most 0.9 points, so 3 points is over 3 standard deviations,
// while the neighbouring documented points lie 12 or more apart (and a
// level that did not reach the model would read as typical's 61%).
TEST_P(RunQuality, TutorialFilterKeepsTheDocumentedShare) {
  const LevelCase &c = GetParam();
  EXPECT_NEAR(TutorialFilterPass({"--run_quality", c.level}), c.pass, 0.03);
}

INSTANTIATE_TEST_SUITE_P(
    Miseq250, RunQuality,
    ::testing::Values(LevelCase{"Good", "good", 0.90}, LevelCase{"Half", "0.5", 0.74},
                      LevelCase{"Typical", "typical", 0.61},
                      LevelCase{"Poor", "poor", 0.49}),
    [](const auto &info) { return std::string(info.param.name); });

// The default level is the profile as fitted: the same reads, byte for
// byte, as a run that does not give the option.
TEST(RunQualityDefault, TypicalIsTheProfileAsFitted) {
  std::vector<std::string> files;
  for (const std::vector<std::string> &more :
       {std::vector<std::string>{}, {"--run_quality", "typical"}, {"--run_quality", "1"}}) {
    const std::string dir = testing_support::MakeTempDir();
    const RunResult run = RunMivra(fastq_test::RunArgs(300, more), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    files.push_back(fastq_test::ReadGzip(dir + "/" + fastq_test::kR1Name) +
                    fastq_test::ReadGzip(dir + "/" + fastq_test::kR2Name));
  }
  EXPECT_EQ(files[1], files[0]);
  EXPECT_EQ(files[2], files[0]);
}

}  // namespace
