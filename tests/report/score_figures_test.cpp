// The score report's figures through the real binary: sensitivity by
// identity and by skew with an interval per rate, the skew thresholds, the
// species read by origin and reads with the false positives marked; and the
// simulation report's line where the reads stop.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "report/report_test_support.h"
#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using report_test::Attribute;
using report_test::Count;
using report_test::Element;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;
using testing_support::WriteFile;

std::vector<std::string> ReadRun() {
  auto args = report_test::ExampleRunArgs();
  args.insert(args.end(), {"--quiet", "--depth", "3000", "--chimera_share", "0.25",
                           "--derepout", "derep.fa",
                           "--report", "run.html"});
  return args;
}

// A detector that kept every other record it read: some of each kind wrong.
void WriteEveryOther(const std::string &dir) {
  std::string kept;
  const auto records = testing_support::ParseFasta(ReadFile(dir + "/derep.fa"));
  for (size_t i = 0; i < records.size(); i += 2)
    kept += ">" + records[i].Label + "\n" + records[i].Seq + "\n";
  WriteFile(dir + "/kept.fa", kept);
}

TEST(ScoreFiguresTest, RatesHaveIntervalsAndFalsePositivesTheirReads) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(RunMivra(ReadRun(), dir).status, 0);
  WriteEveryOther(dir);
  const RunResult run = RunMivra({"--score", "kept.fa", "--score_as", "kept", "--truth",
                                  "truth.tsv", "--scoreout", "score.tsv", "--report",
                                  "score.html", "--quiet"},
                                 dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = ReadFile(dir + "/score.html");
  const auto lines = plain_truth::Parse(ReadFile(dir + "/score.tsv"));
  report_test::ExpectRateFigure(page, "fig-score-identity", lines, "identity");
  report_test::ExpectRateFigure(page, "fig-score-skew", lines, "skew");
  // 1.5 sits log2(1.5) into "1-2" (bin 1), 2 and 16 on the bin edges.
  const std::string skew = Element(page, "fig-score-skew", "</figure>");
  for (const char *at : {"data-at=\"1.585\"", "data-at=\"2.000\"", "data-at=\"5.000\""})
    EXPECT_EQ(Count(skew, at), 1u) << at;

  // Every species read is a point, the flagged ones the all line's fp.
  const std::string species = Element(page, "fig-score-species", "</figure>");
  for (const auto &line : lines) {
    if (line.at("scope") != "all") continue;
    EXPECT_EQ(Count(species, "class=\"point fp\""), std::stoul(line.at("fp")));
    EXPECT_EQ(Attribute(species, "data-flagged"), line.at("fp"));
    const size_t tn = std::stoul(line.at("tn"));
    EXPECT_EQ(Count(species, "class=\"point tn\""), tn);
  }
  // Each labelled on hover with its reads from the truth table.
  for (const auto &row : plain_truth::Parse(ReadFile(dir + "/truth.tsv"))) {
    if (row.at("kind") != "species" || row.at("file") != "output" || row.at("reads") == "0")
      continue;
    EXPECT_NE(species.find("<title>" + row.at("label") + ": " + row.at("reads") + " "),
              std::string::npos)
        << row.at("label");
  }
}

// A pipeline that denoised every other record read and kept every other of
// those: the loss bars are the all line's counts.
TEST(ScoreFiguresTest, PipelineLossesAreTheAllLine) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(RunMivra(ReadRun(), dir).status, 0);
  std::string denoised, kept;
  const auto records = testing_support::ParseFasta(ReadFile(dir + "/derep.fa"));
  for (size_t i = 0; i < records.size(); i += 2) {
    const std::string record = ">" + records[i].Label + "\n" + records[i].Seq + "\n";
    denoised += record;
    if (i % 4 == 0) kept += record;
  }
  WriteFile(dir + "/denoised.fa", denoised);
  WriteFile(dir + "/kept.fa", kept);
  const RunResult run = RunMivra({"--score", "kept.fa", "--score_as", "kept",
                                  "--score_denoised", "denoised.fa", "--score_maxdiffs", "0", "--truth", "truth.tsv",
                                  "--scoreout", "score.tsv", "--report", "score.html",
                                  "--quiet"},
                                 dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto all = plain_truth::Parse(ReadFile(dir + "/score.tsv")).front();
  ASSERT_EQ(all.at("scope"), "all");
  const std::string losses =
      Element(ReadFile(dir + "/score.html"), "fig-score-losses", "</figure>");
  const auto bar = [&](const std::string &bin) {
    const size_t at = losses.find("data-bin=\"" + bin + "\"");
    return at == std::string::npos ? "none" : Attribute(losses.substr(at), "data-value");
  };
  EXPECT_EQ(bar("chimeras flagged"), all.at("tp"));
  EXPECT_EQ(bar("chimeras lost"), all.at("lost_chimeras"));
  EXPECT_EQ(bar("species lost"), all.at("lost_species"));
  EXPECT_NE(all.at("lost_chimeras"), "0");
}

TEST(ScoreFiguresTest, RankCurveMarksWhereTheReadsStop) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(RunMivra(ReadRun(), dir).status, 0);
  double abundance = 0, reads = 0;
  for (const auto &row : plain_truth::Parse(ReadFile(dir + "/truth.tsv")))
    if (row.at("file") == "output") {
      abundance += std::stod(row.at("sim_abundance"));
      reads += std::stod(row.at("reads"));
    }
  ASSERT_EQ(reads, 3000);
  const std::string rank = Element(ReadFile(dir + "/run.html"), "fig-rank", "</figure>");
  const std::string floor = Attribute(rank.substr(rank.find("class=\"read-floor\"")),
                                      "data-value");
  EXPECT_NEAR(std::stod(floor), abundance / reads, 1e-5 * abundance / reads);
  // Without reads there is no such line.
  const std::string plain = MakeTempDir();
  auto args = report_test::ExampleRunArgs();
  args.insert(args.end(), {"--quiet", "--report", "run.html"});
  ASSERT_EQ(RunMivra(args, plain).status, 0);
  EXPECT_EQ(ReadFile(plain + "/run.html").find("read-floor"), std::string::npos);
}

}  // namespace
