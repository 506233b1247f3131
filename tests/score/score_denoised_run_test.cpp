// --score --score_denoised through the real binary, on a small truth of a
// run with reads and a pipeline's sequences written here: exact, inexact
// (within --score_maxdiffs) and spurious sequences (refused when they are
// most), records lost before the detector, a variant that does not speak
// for a record its exact sequence speaks for, tables and FASTA files of
// calls, and the mistakes refused.
// Each case gives its command, status, and the message or the first line
// printed and the "all" line of the table, counted here by hand.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/test_files.h"
#include "truth/truth_table.h"
#include "score_run_check.h"
#include "truth/truth_test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;
using testing_support::WriteFile;
using truth::TruthRow;
using truth_test::ChimeraRow;
using truth_test::Counts;
using truth_test::Ratio;
using truth_test::SpeciesRow;

const std::string kS0 = "AAAAAAAAAACCCCCCCCCC", kS1 = "GGGGGGGGGGTTTTTTTTTT",
                  kS2 = "ACACACACACGTGTGTGTGT", kS3 = "TGCATGCATGCATGCATGCA",
                  kC4 = "AAAAAAAAAATTTTTTTTTT", kC5 = "GGGGGGGGGGCCCCCCCCCC",
                  kC6 = "ACACACACACTTTTTTTTTT", kC7 = "CCCCCCCCCCAAAAAAAAAA",
                  kAccepted = "AAAAAAAAAAGTGTGTGTGT";
// Slightly wrong copies: species 1 with two substitutions, species 2 with
// one letter deleted, chimera 5 with one substitution; and two sequences
// far from every record.
const std::string kS1Two = "GGGAGGGGGGTTTTTTATTT", kS2Less = "ACACACACAGTGTGTGTGT",
                  kC5One = "GGGGGGGGGGCCCCACCCCC", kFar1 = "TTTTTTTTTTTTTTTTTTTT",
                  kFar2 = "CGCGCGCGCGCGCGCGCGCG";

// Four species and four chimeras, every one read (its own dereplicated
// record), and an accepted chimera never read.
std::vector<TruthRow> DepthTruth() {
  std::vector<TruthRow> rows = {
      SpeciesRow(0, "sp0", kS0, "sp0/ab=9/name=a"),
      SpeciesRow(1, "sp1", kS1, "sp1/ab=8/name=b"),
      SpeciesRow(2, "sp2", kS2, "sp2/ab=7/name=c"),
      SpeciesRow(3, "sp3", kS3, "sp3/ab=1/name=d"),
      ChimeraRow(4, {"sp0", "sp1"}, {10}, 85.0, kC4, "ch4/ab=1"),
      ChimeraRow(5, {"sp1", "sp0"}, {10}, 92.0, kC5, "ch5/ab=1"),
      ChimeraRow(6, {"sp2", "sp1"}, {10}, 98.0, kC6, "ch6/ab=1"),
      ChimeraRow(7, {"sp0", "sp2"}, {10}, 99.5, kC7, "ch7/ab=1"),
      ChimeraRow(0, {"sp0", "sp2"}, {10}, 88.0, kAccepted, "ch8/ab=1")};
  rows.back().file = "accout";
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    rows[i].reads = unsigned(50 - 5 * i);
    rows[i].derep = rows[i].label;
  }
  return rows;
}

std::string Fasta(const std::vector<std::pair<std::string, std::string>> &records) {
  std::string text;
  for (const auto &[label, letters] : records)
    text += ">" + label + "\n" + letters + "\n";
  return text;
}

std::string Table(const std::vector<std::pair<std::string, char>> &lines) {
  std::string text;
  for (const auto &[query, verdict] : lines)
    text += "0.0000\t" + query + "\t*\t*\t*\t*\t*\t*\t*\t*\t0\t0\t0\t0\t0\t0\t*\t" +
            std::string(1, verdict) + "\n";
  return text;
}

// The pipeline's sequences: species 0, 2 and chimera 4 exactly; species 1
// and chimera 5 only through inexact copies; a variant of species 2 beside
// it; two spurious ones. Species 3 and chimeras 6 and 7 were lost.
const std::vector<std::pair<std::string, std::string>> kDenoised = {
    {"Z1;size=50", kS0},     {"Z2;size=40", kS1Two}, {"Z3;size=30", kS2},
    {"Z4;size=9", kS2Less},  {"Z5;size=8", kC4},     {"Z6;size=7", kC5One},
    {"Z7;size=6", kFar1},    {"Z8;size=5", kFar2}};

struct AllLine {
  Counts counts;
  unsigned inexact, spurious_flagged, spurious_kept, lost_chimeras, lost_species;
};

// The "all" line of the table, its pipeline rates counted from the figures:
// the pipeline removes a chimera by flagging or losing it.
std::string Line(const AllLine &a, unsigned unsure_chimeras) {
  const Counts &c = a.counts;
  const unsigned removed = c.tp + a.lost_chimeras;
  std::ostringstream out;
  out << truth_test::ScoreLine("all", "all", c);
  std::string text = out.str();
  text.pop_back();
  text += "\t" + std::to_string(a.inexact) + "\t" +
          std::to_string(a.spurious_flagged) + "\t" +
          std::to_string(a.spurious_kept) + "\t" +
          std::to_string(a.lost_chimeras) + "\t" +
          std::to_string(a.lost_species) + "\t" +
          Ratio(removed, c.tp + c.fn + unsure_chimeras + a.lost_chimeras) +
          "\t" +
          Ratio(removed, c.tp + c.fp + a.lost_chimeras + a.lost_species) + "\n";
  return text;
}

class ScoreDenoisedRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string(testing_support::MakeTempDir());
    truth::WriteTruthTable(Path("depth.tsv"), DepthTruth());
    std::vector<TruthRow> plain = DepthTruth();
    for (TruthRow &row : plain) row.reads.reset(), row.derep.reset();
    truth::WriteTruthTable(Path("plain.tsv"), plain);
    WriteFile(Path("denoised.fa"), Fasta(kDenoised));
    // Species 1's only copy flagged (a false positive); species 2's
    // variant flagged, but its exact sequence speaks for it; chimera 5's
    // copy unsure; one spurious sequence flagged, one kept.
    WriteFile(Path("calls.tsv"),
              Table({{"Z1;size=50", 'N'}, {"Z2;size=40", 'Y'}, {"Z3;size=30", 'N'},
                     {"Z4;size=9", 'Y'}, {"Z5;size=8", 'Y'}, {"Z6;size=7", '?'},
                     {"Z7;size=6", 'Y'}, {"Z8;size=5", 'N'}}));
    WriteFile(Path("part.tsv"), Table({{"Z1;size=50", 'N'}, {"Z5;size=8", 'Y'}}));
    WriteFile(Path("stray.tsv"), Table({{"Z1;size=50", 'N'}, {"Z9;size=2", 'Y'}}));
    WriteFile(Path("flagged.fa"), Fasta({kDenoised[1], kDenoised[3], kDenoised[4],
                                         kDenoised[6]}));
    // Kept under names of their own: found by their letters.
    WriteFile(Path("kept.fa"), Fasta({{"k1", kS0}, {"k2", kS2}, {"k3", kC5One},
                                      {"k4", kFar2}}));
    // Half of its sequences match no record: still scored.
    WriteFile(Path("half.fa"), Fasta({{"H1", kS0}, {"H2", kFar1}, {"H3", kS2},
                                      {"H4", kFar2}}));
    WriteFile(Path("twice.fa"), Fasta({{"Z1;size=50", kS0}, {"Z1;size=3", kS1}}));
    WriteFile(Path("empty.fa"), "");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Path(const std::string &name) { return *dir_ + "/" + name; }

  static std::string *dir_;
};

std::string *ScoreDenoisedRun::dir_ = nullptr;

struct DenoisedCase {
  const char *name;
  std::vector<std::string> args;
  int status;
  std::string text;  // status 0: the first line printed; 1: the message
  AllLine all;
  unsigned unsure_chimeras;
};

std::vector<std::string> Scored(std::vector<std::string> more) {
  std::vector<std::string> args = {"--score_denoised", "denoised.fa", "--truth",
                                   "depth.tsv"};
  more.insert(more.end(), args.begin(), args.end());
  return more;
}

const DenoisedCase kCases[] = {
    {"TableOfThePipeline",
     Scored({"--score", "calls.tsv"}),
     0,
     "Scored the 8 records read (the dereplicated records) through the 8 "
     "sequences of denoised.fa the detector read (3 exact, 3 inexact within "
     "3 differences, 2 spurious) from 8 lines of calls.tsv (vsearch "
     "--uchimeout table) against depth.tsv; unsure calls (?) counted apart; "
     "3 records read lost before the detector (2 chimeras, 1 species)",
     {{1, 1, 0, 2, 1}, 3, 1, 1, 2, 1}, 1},
    {"UnsureAsChimera",
     Scored({"--score", "calls.tsv", "--score_unsure", "chimera"}),
     0, "", {{2, 1, 0, 2, 0}, 3, 1, 1, 2, 1}, 0},
    // Exact matches only: the copies are spurious, 5 of the 8 sequences,
    // which is refused as another run's truth unless allowed; allowed, the
    // records only they reached are lost, and the unsure spurious copy
    // counts in neither.
    {"MostlySpurious",
     Scored({"--score", "calls.tsv", "--score_maxdiffs", "0"}),
     1,
     "5 of the 8 sequences of denoised.fa match no record read in depth.tsv "
     "(none within 0 differences): most likely the truth of another run; "
     "--score_spurious_ok scores them anyway", {}, 0},
    {"ExactOnly",
     Scored({"--score", "calls.tsv", "--score_maxdiffs", "0",
             "--score_spurious_ok"}),
     0,
     "Scored the 8 records read (the dereplicated records) through the 8 "
     "sequences of denoised.fa the detector read (3 exact, 0 inexact within "
     "0 differences, 5 spurious) from 8 lines of calls.tsv (vsearch "
     "--uchimeout table) against depth.tsv; unsure calls (?) counted apart; "
     "5 records read lost before the detector (3 chimeras, 2 species)",
     {{1, 0, 0, 2, 0}, 0, 3, 1, 3, 2}, 0},
    // Two substitutions are past 1: species 1's copy is spurious.
    {"OneDifference",
     Scored({"--score", "calls.tsv", "--score_maxdiffs", "1"}),
     0, "", {{1, 0, 0, 2, 1}, 2, 2, 1, 2, 2}, 1},
    // Exactly half spurious is not most.
    {"HalfSpurious",
     {"--score", "half.fa", "--score_as", "kept", "--score_denoised", "half.fa",
      "--truth", "depth.tsv"},
     0, "", {{0, 0, 0, 2, 0}, 0, 0, 2, 4, 2}, 0},
    {"FlaggedFasta",
     Scored({"--score", "flagged.fa", "--score_as", "flagged"}),
     0,
     "Scored the 8 records read (the dereplicated records) through the 8 "
     "sequences of denoised.fa the detector read (3 exact, 3 inexact within "
     "3 differences, 2 spurious) from 4 records of flagged.fa (FASTA file, "
     "records flagged) against depth.tsv; sequences of denoised.fa missing "
     "from flagged.fa counted as not chimeras (kept or unsure); 3 records "
     "read lost before the detector (2 chimeras, 1 species)",
     {{1, 1, 1, 2, 0}, 3, 1, 1, 2, 1}, 0},
    {"KeptFastaByLetters",
     Scored({"--score", "kept.fa", "--score_as", "kept"}),
     0, "", {{1, 1, 1, 2, 0}, 3, 1, 1, 2, 1}, 0},
    {"PartialTable",
     Scored({"--score", "part.tsv"}),
     1,
     "part.tsv leaves 6 of the 8 sequences of denoised.fa without a call, "
     "the first record 2 ('Z2;size=40'); --score_partial scores only the "
     "sequences it calls", {}, 0},
    // Species 1, 2 and chimera 5 reached the detector through sequences it
    // did not call: neither scored nor lost.
    {"PartialTableAllowed",
     Scored({"--score", "part.tsv", "--score_partial"}),
     0, "", {{1, 0, 0, 1, 0}, 3, 0, 0, 2, 1}, 0},
    {"CallOfNoSequence",
     Scored({"--score", "stray.tsv"}),
     1,
     "1 of the 2 records of stray.tsv are none of the sequences of "
     "denoised.fa (by label); the first is line 2, 'Z9;size=2'", {}, 0},
    {"EmptyCalls",
     Scored({"--score", "empty.fa", "--score_as", "kept"}),
     1,
     "empty.fa is empty but the detector read 8 sequences of denoised.fa: no "
     "call shows that the detector ran to the end", {}, 0},
    // A pipeline that made nothing: everything read was lost.
    {"NothingMade",
     {"--score", "empty.fa", "--score_denoised", "empty.fa", "--truth", "depth.tsv"},
     0,
     "Scored the 8 records read (the dereplicated records) through the 0 "
     "sequences of empty.fa the detector read (0 exact, 0 inexact within 3 "
     "differences, 0 spurious) from 0 records of empty.fa (FASTA file, "
     "records kept) against depth.tsv; sequences of empty.fa missing from "
     "empty.fa counted as chimeras (flagged or unsure); 8 records read lost "
     "before the detector (4 chimeras, 4 species)",
     {{0, 0, 0, 0, 0}, 0, 0, 0, 4, 4}, 0},
    {"TwoSequencesOneLabel",
     {"--score", "calls.tsv", "--score_denoised", "twice.fa", "--truth", "depth.tsv"},
     1,
     "Records 1 and 2 of twice.fa have the same label 'Z1': the calls could "
     "not tell them apart", {}, 0},
    {"DenoisedNotFasta",
     {"--score", "calls.tsv", "--score_denoised", "calls.tsv", "--truth", "depth.tsv"},
     1,
     "--score_denoised calls.tsv is a vsearch --uchimeout table; it takes the "
     "FASTA (or sequence table) of the sequences the detector read", {}, 0},
    {"TruthWithoutReads",
     {"--score", "calls.tsv", "--score_denoised", "denoised.fa", "--truth", "plain.tsv"},
     1,
     "--score_denoised: plain.tsv has no records read (the simulation was run "
     "without --depth, or no record was read); a pipeline's sequences are "
     "matched to the records read", {}, 0},
    {"MaxdiffsAlone",
     {"--score", "calls.tsv", "--truth", "depth.tsv", "--score_maxdiffs", "2"},
     1,
     "--score_maxdiffs goes with --score_denoised, the sequences a read "
     "pipeline's detector read", {}, 0},
    {"MaxdiffsTooMany",
     Scored({"--score", "calls.tsv", "--score_maxdiffs", "21"}),
     1,
     "--score_maxdiffs 21 is above 20: a sequence that far from every record "
     "is not a copy of one", {}, 0},
    {"InputNamedTwice",
     Scored({"--score", "calls.tsv", "--score_input", "derep"}),
     1,
     "--score_input names records of the simulation as the detector's input; "
     "with --score_denoised it read the pipeline's sequences: give one of the "
     "two", {}, 0},
    {"WithoutScore",
     {"--score_denoised", "denoised.fa"},
     1, "--score_denoised and --score_maxdiffs go with --score", {}, 0},
    {"SpuriousOkWithoutScore",
     {"--score_spurious_ok"},
     1, "--score_spurious_ok goes with --score and --score_denoised", {}, 0},
    {"SpuriousOkWithoutDenoised",
     {"--score", "calls.tsv", "--truth", "depth.tsv", "--score_spurious_ok"},
     1,
     "--score_spurious_ok goes with --score_denoised, the sequences a read "
     "pipeline's detector read", {}, 0},
};

void PrintTo(const DenoisedCase &c, std::ostream *os) { *os << c.name; }

class ScoreDenoisedCase : public ScoreDenoisedRun,
                          public ::testing::WithParamInterface<DenoisedCase> {};

TEST_P(ScoreDenoisedCase, GivesItsStatusMessageAndCounts) {
  const DenoisedCase &c = GetParam();
  const std::string all = truth_test::RunScoreCase(*dir_, c.name, c.args, c.status, c.text);
  if (c.status == 0) {
    EXPECT_EQ(all, Line(c.all, c.unsure_chimeras));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreDenoisedCase, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<DenoisedCase> &info) {
      return std::string(info.param.name);
    });

// The whole table of the first case: the header, the segment lines (lost
// species 3 among the one-segment records), the identity bins, the skew
// bins (empty: these rows have no abundances) and the species by origin,
// where the spurious columns have no value.
TEST_F(ScoreDenoisedRun, WholeTableOfThePipeline) {
  const RunResult run = RunMivra(
      Scored({"--score", "calls.tsv", "--scoreout", "whole.tsv"}), *dir_);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string expected =
      "scope\tbin\ttp\tfp\tfn\ttn\tunsure\tsensitivity\tprecision\tf1\t"
      "inexact\tspurious_flagged\tspurious_kept\tlost_chimeras\tlost_species\t"
      "pipeline_sensitivity\tpipeline_precision\n"
      "all\tall\t1\t1\t0\t2\t1\t1.0000\t0.5000\t0.6667\t3\t1\t1\t2\t1\t0.7500\t0.6000\n"
      "segments\t1\t0\t1\t0\t2\t0\tNA\t0.0000\t0.0000\t2\tNA\tNA\t0\t1\tNA\t0.0000\n"
      "segments\t2\t1\t0\t0\t0\t1\t1.0000\t1.0000\t1.0000\t1\tNA\tNA\t2\t0\t0.7500\t1.0000\n"
      "identity\t<80\t0\t0\t0\t0\t0\tNA\tNA\tNA\t0\tNA\tNA\t0\t0\tNA\tNA\n"
      "identity\t80-90\t1\t0\t0\t0\t0\t1.0000\t1.0000\t1.0000\t0\tNA\tNA\t0\t0\t1.0000\t1.0000\n"
      "identity\t90-95\t0\t0\t0\t0\t1\tNA\tNA\tNA\t1\tNA\tNA\t0\t0\t0.0000\tNA\n"
      "identity\t95-97\t0\t0\t0\t0\t0\tNA\tNA\tNA\t0\tNA\tNA\t0\t0\tNA\tNA\n"
      "identity\t97-99\t0\t0\t0\t0\t0\tNA\tNA\tNA\t0\tNA\tNA\t1\t0\t1.0000\t1.0000\n"
      "identity\t>=99\t0\t0\t0\t0\t0\tNA\tNA\tNA\t0\tNA\tNA\t1\t0\t1.0000\t1.0000\n"
      "skew\t<1\t0\t0\t0\t0\t0\tNA\tNA\tNA\t0\tNA\tNA\t0\t0\tNA\tNA\n"
      "skew\t1-2\t0\t0\t0\t0\t0\tNA\tNA\tNA\t0\tNA\tNA\t0\t0\tNA\tNA\n"
      "skew\t2-4\t0\t0\t0\t0\t0\tNA\tNA\tNA\t0\tNA\tNA\t0\t0\tNA\tNA\n"
      "skew\t4-8\t0\t0\t0\t0\t0\tNA\tNA\tNA\t0\tNA\tNA\t0\t0\tNA\tNA\n"
      "skew\t8-16\t0\t0\t0\t0\t0\tNA\tNA\tNA\t0\tNA\tNA\t0\t0\tNA\tNA\n"
      "skew\t>=16\t0\t0\t0\t0\t0\tNA\tNA\tNA\t0\tNA\tNA\t0\t0\tNA\tNA\n"
      "species\treference\t0\t1\t0\t2\t0\tNA\t0.0000\t0.0000\t2\tNA\tNA\t0\t1\tNA\t0.0000\n"
      "species\tfake_model\t0\t0\t0\t0\t0\tNA\tNA\tNA\t0\tNA\tNA\t0\t0\tNA\tNA\n"
      "species\tvariant\t0\t0\t0\t0\t0\tNA\tNA\tNA\t0\tNA\tNA\t0\t0\tNA\tNA\n";
  EXPECT_EQ(ReadFile(Path("whole.tsv")), expected);
}

// A pipeline that made nothing is said to have made nothing; one that made
// sequences is not.
TEST_F(ScoreDenoisedRun, NothingReachingTheDetectorIsSaid) {
  const std::string said = "\nWARNING: Nothing reached the detector: empty.fa holds "
                           "no sequence, so every record read counts as lost before it\n";
  const RunResult nothing = RunMivra(
      {"--score", "empty.fa", "--score_denoised", "empty.fa", "--truth", "depth.tsv"}, *dir_);
  EXPECT_EQ(nothing.status, 0) << nothing.err;
  EXPECT_NE(nothing.err.find(said), std::string::npos) << nothing.err;
  const RunResult made = RunMivra(Scored({"--score", "calls.tsv"}), *dir_);
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.err.find("Nothing reached"), std::string::npos) << made.err;
}

// The denoised sequences are a file the run reads: the score may not be
// written over them.
TEST_F(ScoreDenoisedRun, ScoreoutMayNotOverwriteTheDenoisedSequences) {
  const std::string before = ReadFile(Path("denoised.fa"));
  const RunResult run = RunMivra(
      Scored({"--score", "calls.tsv", "--scoreout", "denoised.fa"}), *dir_);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("--scoreout would overwrite --score_denoised "
                         "(denoised.fa)"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFile(Path("denoised.fa")), before);
}

}  // namespace
