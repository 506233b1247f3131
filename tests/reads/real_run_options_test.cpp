// --learn_profile and --read_stats as a user meets them: a profile learned
// from reads gives reads with their figures, and bad input is refused with
// one line naming the option or file, before anything is written.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fastq_run_support.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;

// Joins the two mate files under dir as "R1,R2", the form that --learn_profile, --read_stats and
// --compare take.
std::string Pair(const std::string &dir) {
  return dir + "/" + fastq_test::kR1Name + "," + dir + "/" + fastq_test::kR2Name;
}

// The value of `figure` in column `column` of a --statsout table.
double Figure(const std::string &table, const std::string &figure, int column) {
  // Searching for "\n" + figure + "\t" anchors the match to a row start, skipping the header and
  // any longer name that merely contains figure.
  const size_t row = table.find("\n" + figure + "\t");
  EXPECT_NE(row, std::string::npos) << figure;
  // Steps past the newline, the name and the tab to the first cell, which is column 1. Each
  // further column moves past the next tab: for "\nx\t1\t2\n" and column 2, at goes from "1" to
  // "2".
  size_t at = row + figure.size() + 2;
  for (int c = 1; c < column; ++c) at = table.find('\t', at) + 1;
  // The cell ends at the next tab or newline, whichever comes first.
  return std::stod(table.substr(at, table.find_first_of("\t\n", at) - at));
}

// Reads of the built-in profile, learned, and written again from what was
// learned: the second run's figures are the first's.
TEST(LearnProfile, LearnedFromReadsGivesTheirFigures) {
  const std::string dir = testing_support::MakeTempDir();
  const std::string again = testing_support::MakeTempDir();
  // The source run: 3000 pairs from the built-in profile, written into dir.
  RunResult run = RunMivra(fastq_test::RunArgs(3000, {}), dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // Written gzip, as its name asks.
  run = RunMivra({"--learn_profile", Pair(dir), "--output", dir + "/own.profile.gz"}, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // The learner reports on stderr how many pairs it read.
  EXPECT_NE(run.err.find("learned from 3000 pairs"), std::string::npos) << run.err;
  // The first 16 bytes of the decompressed file are its header line, "mivra-profile 1\n".
  EXPECT_EQ(fastq_test::ReadGzip(dir + "/own.profile.gz").substr(0, 16),
            "mivra-profile 1\n");
  // Reads from the learned profile with seed 5, written to a second directory so they do not
  // overwrite the source run's files.
  run = RunMivra(fastq_test::RunArgs(
                     3000, {"--seq_profile", dir + "/own.profile.gz", "--randseed", "5"}),
                 again);
  ASSERT_EQ(run.status, 0) << run.err;
  // Columns 1 and 2 hold R1 and R2 of the --read_stats reads (the learned run). Columns 3 and 4
  // hold those of --compare (the source run), which is why mate + 2 is read.
  run = RunMivra({"--read_stats", Pair(again), "--compare", Pair(dir), "--statsout",
                  "stats.tsv", "--quiet"},
                 again);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string table = ReadFile(again + "/stats.tsv");
  for (int mate : {1, 2}) {
    const double learned = Figure(table, "median_expected_errors", mate);
    const double source = Figure(table, "median_expected_errors", mate + 2);
    // Median expected errors get a 20% relative band, while the shares and correlation below get
    // absolute ones.
    EXPECT_NEAR(learned, source, 0.2 * source) << "R" << mate;
  }
  EXPECT_NEAR(Figure(table, "tutorial_filter_pass", 1),
              Figure(table, "tutorial_filter_pass", 3), 0.06);
  EXPECT_NEAR(Figure(table, "mates_correlation", 1),
              Figure(table, "mates_correlation", 3), 0.15);
}

// A profile file reads as many cycles as the run it was learned from,
// unless --read_length says otherwise.
TEST(LearnProfile, ProfileFileBringsItsReadLength) {
  const std::string dir = testing_support::MakeTempDir();
  // The source run has 120 cycles per read, so the learned profile carries that length.
  RunResult run = RunMivra(fastq_test::RunArgs(400, {"--read_length", "120"}), dir);
  ASSERT_EQ(run.status, 0) << run.err;
  run = RunMivra({"--learn_profile", Pair(dir), "--output", "short.profile", "--quiet"},
                 dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string profile = dir + "/short.profile";
  // An empty string means no --read_length, so the profile's own 120 applies. "90" overrides it.
  for (const auto &length : {std::pair<const char *, size_t>{"", 120},
                             std::pair<const char *, size_t>{"90", 90}}) {
    SCOPED_TRACE(length.second);
    // A fresh directory for each length keeps the two runs' files apart.
    const std::string again = testing_support::MakeTempDir();
    std::vector<std::string> more = {"--seq_profile", profile};
    // *length.first is false only for the empty string, so --read_length is added only for "90".
    if (*length.first) more.insert(more.end(), {"--read_length", length.first});
    run = RunMivra(fastq_test::RunArgs(40, more), again);
    ASSERT_EQ(run.status, 0) << run.err;
    // Every read of both mate files must have exactly the expected number of letters.
    for (const char *name : {fastq_test::kR1Name, fastq_test::kR2Name})
      for (const fastq_test::FastqRecord &read :
           fastq_test::ParseFastq(fastq_test::ReadGzip(again + "/" + name)))
        ASSERT_EQ(read.letters.size(), length.second) << name << " " << read.id;
  }
}

// A command line that must be refused, and the line its fatal error must print.
struct BadCase {
  const char *name;
  std::vector<std::string> args;
  const char *message;
};

class RealRunRefusal : public ::testing::TestWithParam<BadCase> {};

TEST_P(RealRunRefusal, StopsBeforeAnythingIsWritten) {
  const BadCase &c = GetParam();
  const std::string dir = testing_support::MakeTempDir();
  // r1.fq holds two records and r2.fq one, so the mates do not pair. bad.profile's first line is
  // not the "mivra-profile 1" the reader requires.
  testing_support::WriteFile(dir + "/r1.fq", "@a\nACGT\n+\nIIII\n@b\nACGT\n+\nIIII\n");
  testing_support::WriteFile(dir + "/r2.fq", "@a\nACGT\n+\nIIII\n");
  testing_support::WriteFile(dir + "/bad.profile", "mivra-profile 2\n");
  // The run works in dir, so relative names such as r1.fq and bad.profile resolve to the files
  // just written.
  const RunResult run = RunMivra(c.args, dir);
  EXPECT_EQ(run.status, 1);
  // The message must appear as a whole line directly after the fatal-error banner.
  EXPECT_NE(run.err.find(std::string("---Fatal error---\n") + c.message + "\n"),
            std::string::npos)
      << run.err;
  // These cover every output name the cases ask for; none may exist after a refusal.
  for (const char *name : {"out.profile", "stats.tsv", "stats.html", "out.fa", "fq"})
    EXPECT_FALSE(FileExists(dir + "/" + name)) << name;
}

const BadCase kBadCases[] = {
    {"OneFile", {"--learn_profile", "r1.fq", "--output", "out.profile"},
     "--learn_profile needs two FASTQ files, R1,R2, not 'r1.fq'"},
    {"NoOutput", {"--learn_profile", "r1.fq,r2.fq"},
     "--learn_profile needs --output, the profile file"},
    {"ForeignOption", {"--learn_profile", "r1.fq,r2.fq", "--output", "out.profile",
                       "--depth", "9"},
     "--depth is an option of a simulation, not of --learn_profile"},
    {"MatesDoNotPair", {"--learn_profile", "r1.fq,r2.fq", "--output", "out.profile"},
     "r2.fq has fewer reads than r1.fq: R1 and R2 must pair"},
    {"StatsWithoutOutputs", {"--read_stats", "r1.fq,r2.fq"},
     "--read_stats needs --statsout or --report"},
    {"CompareOneFile", {"--read_stats", "r1.fq,r1.fq", "--compare", "r2.fq",
                        "--statsout", "stats.tsv"},
     "--compare needs two FASTQ files, R1,R2, not 'r2.fq'"},
    {"ProfileFileOfAnotherFormat",
     {"--input", testing_support::DataPath("v4-200.fa"), "--output", "out.fa",
      "--depth", "9", "--fastqout", "fq", "--seq_profile", "bad.profile"},
     "bad.profile line 1: not a profile: the first line must be 'mivra-profile 1'"},
    {"NominalErrorsWithoutFastqout",
     {"--input", testing_support::DataPath("v4-200.fa"), "--output", "out.fa",
      "--nominal_errors"},
     "--nominal_errors needs --fastqout"},
    {"RunQualityUnknownLevel",
     {"--input", testing_support::DataPath("v4-200.fa"), "--output", "out.fa",
      "--depth", "9", "--fastqout", "fq", "--run_quality", "best"},
     "--run_quality must be good, typical, poor or a number from 0 to 10, not 'best'"},
    {"RunQualityAboveTheScale",
     {"--input", testing_support::DataPath("v4-200.fa"), "--output", "out.fa",
      "--depth", "9", "--fastqout", "fq", "--run_quality", "10.5"},
     "--run_quality must be good, typical, poor or a number from 0 to 10, not '10.5'"},
    {"RunQualityOfNovaseq",
     {"--input", testing_support::DataPath("v4-200.fa"), "--output", "out.fa",
      "--depth", "9", "--fastqout", "fq", "--seq_profile", "novaseq150",
      "--run_quality", "good"},
     "--run_quality needs --seq_profile miseq250 or miseq300, not novaseq150"},
    {"RunQualityWithoutFastqout",
     {"--input", testing_support::DataPath("v4-200.fa"), "--output", "out.fa",
      "--run_quality", "poor"},
     "--run_quality needs --fastqout"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RealRunRefusal, ::testing::ValuesIn(kBadCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
