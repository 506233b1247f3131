// Reads against a real run: DADA2's package ships real MiSeq 2x250 V4
// reads (two samples of one run, 1,500 pairs each, primers removed). A
// profile learned from sample 1 must give reads whose figures are sample
// 2's (held out), and the built-in miseq250 must be a run of that kind.
// Skipped where r-bioc-dada2 is not installed
// (MIVRA_DADA2_TESTS=1 scripts/install-deps.sh test).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fastq_run_support.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;

std::string Dada2Extdata() {
  for (const char *dir : {"/usr/lib/R/site-library/dada2/extdata",
                          "/usr/local/lib/R/site-library/dada2/extdata",
                          "/usr/lib/R/library/dada2/extdata"}) {
    struct stat st;
    if (stat((std::string(dir) + "/sam1F.fastq.gz").c_str(), &st) == 0) return dir;
  }
  return "";
}

std::string Sample(const std::string &dir, int sample) {
  const std::string s = dir + "/sam" + std::to_string(sample);
  return s + "F.fastq.gz," + s + "R.fastq.gz";
}

// The --statsout table: figure -> its cells, by column name.
using Figures = std::map<std::string, std::map<std::string, double>>;

Figures ParseStats(const std::string &text) {
  Figures figures;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  std::vector<std::string> columns;
  std::istringstream head(line);
  for (std::string cell; std::getline(head, cell, '\t');) columns.push_back(cell);
  while (std::getline(lines, line)) {
    std::istringstream cells(line);
    std::string figure, cell;
    std::getline(cells, figure, '\t');
    for (size_t c = 1; std::getline(cells, cell, '\t'); ++c)
      figures[figure][columns.at(c)] = cell == "NA" ? NAN : std::stod(cell);
  }
  return figures;
}

// Simulated reads of the V4 amplicons with `profile_args`, measured beside
// sample 2; `sim` and `sam2` name the columns.
Figures SimulatedBesideSample2(const std::string &dir, const std::string &extdata,
                               std::vector<std::string> profile_args) {
  std::vector<std::string> args = fastq_test::RunArgs(3000, profile_args);
  RunResult run = RunMivra(args, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  run = RunMivra({"--read_stats",
                  dir + "/" + fastq_test::kR1Name + "," + dir + "/" + fastq_test::kR2Name,
                  "--compare", Sample(extdata, 2), "--statsout", "stats.tsv",
                  "--report", "stats.html", "--quiet"},
                 dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadFile(dir + "/stats.html").find("R2 quality by cycle"),
            std::string::npos);
  return ParseStats(ReadFile(dir + "/stats.tsv"));
}

// The issue's bounds, learned from sample 1, checked against sample 2.
TEST(RealRun, ProfileLearnedFromOneSampleMatchesTheOther) {
  const std::string extdata = Dada2Extdata();
  if (extdata.empty()) GTEST_SKIP() << "r-bioc-dada2 is not installed";
  const std::string dir = testing_support::MakeTempDir();
  const RunResult learn = RunMivra(
      {"--learn_profile", Sample(extdata, 1), "--output", "sam1.profile", "--quiet"}, dir);
  ASSERT_EQ(learn.status, 0) << learn.err;
  Figures f = SimulatedBesideSample2(dir, extdata, {"--seq_profile", "sam1.profile"});
  auto sim = [&](const char *figure, int mate) { return f[figure][std::string("mivra_R") + char('0' + mate)]; };
  auto real = [&](const char *figure, int mate) { return f[figure][std::string("sam2F_R") + char('0' + mate)]; };
  for (int mate : {1, 2}) {
    SCOPED_TRACE("R" + std::to_string(mate));
    EXPECT_NEAR(sim("median_expected_errors", mate), real("median_expected_errors", mate),
                0.3 * real("median_expected_errors", mate));
    EXPECT_NEAR(sim("maxee1_pass", mate), real("maxee1_pass", mate), mate == 1 ? 0.08 : 0.05);
    EXPECT_NEAR(sim("autocorrelation_lag1", mate), real("autocorrelation_lag1", mate), 0.12);
  }
  EXPECT_NEAR(sim("tutorial_filter_pass", 1), real("tutorial_filter_pass", 1), 0.06);
  EXPECT_NEAR(sim("mates_correlation", 1), real("mates_correlation", 1), 0.15);
}

// The built-in profile is a run like the real one: its tutorial filter
// keeps a real run's share, and its indels are MiSeq's (counted in the
// read truth over 3,000 pairs, 1.5 million bases).
TEST(RealRun, BuiltinMiseq250IsARealRun) {
  const std::string extdata = Dada2Extdata();
  if (extdata.empty()) GTEST_SKIP() << "r-bioc-dada2 is not installed";
  const std::string dir = testing_support::MakeTempDir();
  Figures f = SimulatedBesideSample2(dir, extdata, {});
  EXPECT_GE(f["tutorial_filter_pass"]["mivra_R1"], 0.55);
  EXPECT_LE(f["tutorial_filter_pass"]["mivra_R1"], 0.95);
  const fastq_test::WrittenRun run = fastq_test::LoadRun(dir);
  uint64_t indels = 0, bases = 0;
  for (const plain_truth::Row &row : run.truth) {
    indels += std::stoul(row.at("r1_indels")) + std::stoul(row.at("r2_indels"));
    bases += 2 * 250;
  }
  EXPECT_LE(double(indels) / double(bases), 2e-5) << indels << " in " << bases;
}

}  // namespace
