// --score through the real binary on a small truth written here, one case a
// row: records with the same letters (a twin pair of chimeras, a chimera
// with the letters of a species), empty and partial calls, how unsure and
// missing records count (--score_unsure), which records the detector read
// (--score_input), and the line printed above the table. Each case gives
// its files, command, status, and the message or the first line printed and
// the "all" line of the score table, counted here by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/community_check.h"
#include "truth/truth_table.h"
#include "score_run_check.h"
#include "truth/truth_test_support.h"
#include "support/test_files.h"

namespace {

using truth::TruthRow;
using truth_test::ChimeraRow;
using truth_test::Counts;
using truth_test::SpeciesRow;
using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;
using testing_support::WriteFile;

const std::string kS0 = "AAAAAAAAAACCCCCCCCCC", kS1 = "GGGGGGGGGGTTTTTTTTTT",
                  kS2 = "ACACACACACGTGTGTGTGT", kC3 = "AAAAAAAAAATTTTTTTTTT",
                  kC6 = "GGGGGGGGGGCCCCCCCCCC", kA0 = "AAAAAAAAAAGTGTGTGTGT",
                  kA1 = "ACACACACACCCCCCCCCCC";

// Three species; chimeras 3 and 4 with the same letters; chimera 5 with
// the letters of species 2; chimera 6; two accepted chimeras.
std::vector<TruthRow> PlainTruth() {
  std::vector<TruthRow> rows = {
      SpeciesRow(0, "sp0", kS0, "sp0/ab=9/name=a"),
      SpeciesRow(1, "sp1", kS1, "sp1/ab=8/name=b"),
      SpeciesRow(2, "sp2", kS2, "sp2/ab=7/name=c"),
      ChimeraRow(3, {"sp0", "sp1"}, {10}, 85.0, kC3, "ch3/ab=1"),
      ChimeraRow(4, {"sp0", "sp1"}, {10}, 85.0, kC3, "ch4/ab=1"),
      ChimeraRow(5, {"sp2", "sp1"}, {10}, 98.0, kS2, "ch5/ab=1"),
      ChimeraRow(6, {"sp1", "sp0"}, {10}, 92.0, kC6, "ch6/ab=1"),
      ChimeraRow(0, {"sp0", "sp2"}, {10}, 88.0, kA0, "ch7/ab=1"),
      ChimeraRow(1, {"sp2", "sp0"}, {10}, 96.0, kA1, "ch8/ab=1")};
  rows[7].file = rows[8].file = "accout";
  return rows;
}

// The same run read: the twins went into one dereplicated record, chimera 5
// into species 2's.
std::vector<TruthRow> DepthTruth() {
  std::vector<TruthRow> rows = PlainTruth();
  const unsigned representative[] = {0, 1, 2, 3, 3, 2, 6};
  for (unsigned i = 0; i < 7; ++i) {
    rows[i].reads = 10 + i;
    rows[i].derep = rows[representative[i]].label;
  }
  return rows;
}

std::string Fasta(const std::vector<std::pair<std::string, std::string>> &records) {
  std::string text;
  for (const auto &[label, letters] : records)
    text += ">" + label + "\n" + letters + "\n";
  return text;
}

// A --uchimeout line: query in column 2, verdict last, 18 columns.
std::string TableLine(const std::string &query, char verdict) {
  return "0.0000\t" + query + "\t*\t*\t*\t*\t*\t*\t*\t*\t0\t0\t0\t0\t0\t0\t*\t" +
         std::string(1, verdict) + "\n";
}

std::string Table(const std::vector<std::pair<std::string, char>> &lines) {
  std::string text;
  for (const auto &[query, verdict] : lines) text += TableLine(query, verdict);
  return text;
}

class ScoreOptionsRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string(testing_support::MakeTempDir());
    truth::WriteTruthTable(Path("truth.tsv"), PlainTruth());
    truth::WriteTruthTable(Path("depth.tsv"), DepthTruth());
    // The detector's own names: records found by their letters, the twins
    // both kept.
    WriteFile(Path("kept.fa"), Fasta({{"X1", kS0}, {"X2", kC3}, {"X3", kC3},
                                      {"X4", kS2}}));
    WriteFile(Path("flagged.fa"), Fasta({{"ch6/ab=1", kC6}}));
    WriteFile(Path("empty.fa"), "");
    WriteFile(Path("u.tsv"), Table({{"sp0/ab=9/name=a", 'N'},
                                    {"sp1/ab=8/name=b", 'N'},
                                    {"sp2/ab=7/name=c", 'N'},
                                    {"ch3/ab=1", 'Y'},
                                    {"ch4/ab=1", 'N'},
                                    {"ch5/ab=1", 'Y'},
                                    {"ch6/ab=1", '?'}}));
    WriteFile(Path("part.tsv"), Table({{"sp0/ab=9/name=a", 'N'},
                                       {"sp1/ab=8/name=b", 'N'},
                                       {"sp2/ab=7/name=c", 'N'}}));
    WriteFile(Path("ref.tsv"), Table({{"ch7/ab=1", 'Y'}, {"ch8/ab=1", '?'}}));
    WriteFile(Path("refkept.fa"), Fasta({{"ch7/ab=1", kA0}}));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Path(const std::string &name) { return *dir_ + "/" + name; }

  static std::string *dir_;
};

std::string *ScoreOptionsRun::dir_ = nullptr;

struct ScoreCase {
  const char *name;
  std::vector<std::string> args;
  int status;
  // Status 0: the first line printed; status 1: the fatal message.
  std::string text;
  Counts all;  // status 0: the "all" line of the score table
};

const std::string kPlainInput = "the records of the --output file";

const ScoreCase kCases[] = {
    // Twins both kept under the detector's names: one sequence, kept; the
    // chimera with species 2's letters is that species, kept.
    {"KeptFastaOfTwinsUnderOtherNames",
     {"--score", "kept.fa", "--score_as", "kept", "--truth", "truth.tsv"},
     0,
     "Scored 5 sequences of the detector's input (" + kPlainInput +
         ": 7 records, those with the same letters counted once) from 4 "
         "records of kept.fa (FASTA file, records kept) against truth.tsv; "
         "records missing from kept.fa counted as chimeras (flagged or "
         "unsure)",
     {1, 1, 1, 2, 0}},
    // Lines on one sequence count as the strongest: the twins Y and N give
    // Y, species 2 and its look-alike N and Y give Y, a false positive.
    {"TableLinesOnOneSequence",
     {"--score", "u.tsv", "--truth", "truth.tsv"},
     0,
     "Scored 5 sequences of the detector's input (" + kPlainInput +
         ": 7 records, those with the same letters counted once) from 7 "
         "lines of u.tsv (vsearch --uchimeout table) against truth.tsv; "
         "unsure calls (?) counted apart",
     {1, 1, 0, 2, 1}},
    {"UnsureAsChimera",
     {"--score", "u.tsv", "--truth", "truth.tsv", "--score_unsure", "chimera"},
     0, "", {2, 1, 0, 2, 0}},
    {"UnsureAsNotChimera",
     {"--score", "u.tsv", "--truth", "truth.tsv", "--score_unsure",
      "nonchimera"},
     0, "", {1, 1, 1, 2, 0}},
    {"UnsureApartAsByDefault",
     {"--score", "u.tsv", "--truth", "truth.tsv", "--score_unsure", "apart"},
     0, "", {1, 1, 0, 2, 1}},
    {"KeptFastaWithTheCountItAllows",
     {"--score", "kept.fa", "--score_as", "kept", "--truth", "truth.tsv",
      "--score_unsure", "chimera"},
     0, "", {1, 1, 1, 2, 0}},
    {"FlaggedFastaWithTheCountItAllows",
     {"--score", "flagged.fa", "--score_as", "flagged", "--truth", "truth.tsv",
      "--score_unsure", "nonchimera"},
     0,
     "Scored 5 sequences of the detector's input (" + kPlainInput +
         ": 7 records, those with the same letters counted once) from 1 "
         "record of flagged.fa (FASTA file, records flagged) against "
         "truth.tsv; records missing from flagged.fa counted as not "
         "chimeras (kept or unsure)",
     {1, 0, 1, 3, 0}},
    {"KeptFastaCannotCountUnsureApart",
     {"--score", "kept.fa", "--score_as", "kept", "--truth", "truth.tsv",
      "--score_unsure", "apart"},
     1,
     "--score_unsure apart cannot apply to kept.fa, a FASTA of the records "
     "kept: a record missing from it was flagged or unsure, which the file "
     "does not tell apart (--score_unsure chimera counts them all as "
     "chimeras; a --uchimeout table tells them apart)", {}},
    {"FlaggedFastaCannotCountUnsureAsChimera",
     {"--score", "flagged.fa", "--score_as", "flagged", "--truth",
      "truth.tsv", "--score_unsure", "chimera"},
     1,
     "--score_unsure chimera cannot apply to flagged.fa, a FASTA of the "
     "records flagged: a record missing from it was kept or unsure, which "
     "the file does not tell apart (--score_unsure nonchimera counts them "
     "all as not chimeras; a --uchimeout table tells them apart)", {}},
    {"UnsureOfNoKnownWay",
     {"--score", "u.tsv", "--truth", "truth.tsv", "--score_unsure", "maybe"},
     1, "--score_unsure must be apart, chimera or nonchimera, not 'maybe'", {}},
    {"EmptyCalls",
     {"--score", "empty.fa", "--score_as", "kept", "--truth", "truth.tsv"},
     1,
     "empty.fa is empty: no call shows that the detector ran to the end (one "
     "that failed may leave an empty file); score its table or its other "
     "FASTA instead", {}},
    // Species 2's line speaks for chimera 5 too; the twins and 6 are left.
    {"PartialTable",
     {"--score", "part.tsv", "--truth", "truth.tsv"},
     1,
     "part.tsv leaves 3 of the 7 records the detector read (" + kPlainInput +
         ") without a call, the first output:3 ('ch3/ab=1'); --score_partial "
         "scores only the records it calls", {}},
    {"PartialTableAllowed",
     {"--score", "part.tsv", "--truth", "truth.tsv", "--score_partial"},
     0,
     "Scored 3 sequences of the detector's input (" + kPlainInput +
         ": 4 records, those with the same letters counted once) from 3 "
         "lines of part.tsv (vsearch --uchimeout table) against truth.tsv; "
         "unsure calls (?) counted apart; 3 of the 7 records the detector "
         "read not called and not scored (--score_partial)",
     {0, 0, 0, 3, 0}},
    {"PartialIsForTables",
     {"--score", "kept.fa", "--score_as", "kept", "--truth", "truth.tsv",
      "--score_partial"},
     1,
     "--score_partial is for a calls table; kept.fa is a FASTA file, whose "
     "missing records are calls", {}},
    // A reference detector's table of the accepted chimeras: that is what
    // it read.
    {"TableOfAcceptedChimeras",
     {"--score", "ref.tsv", "--truth", "depth.tsv"},
     0,
     "Scored 2 records of the detector's input (the records of the --accout "
     "file) from 2 lines of ref.tsv (vsearch --uchimeout table) against "
     "depth.tsv; unsure calls (?) counted apart",
     {1, 0, 0, 0, 1}},
    // Its FASTA cannot say so: --score_input does.
    {"FastaOfAcceptedChimerasNeedsScoreInput",
     {"--score", "refkept.fa", "--score_as", "kept", "--truth", "depth.tsv"},
     1,
     "Record 1 of refkept.fa ('ch7/ab=1') is truth record accout:0, which "
     "was not in the detector's input (the dereplicated records)", {}},
    {"FastaOfAcceptedChimeras",
     {"--score", "refkept.fa", "--score_as", "kept", "--truth", "depth.tsv",
      "--score_input", "accout"},
     0,
     "Scored 2 records of the detector's input (the records of the --accout "
     "file) from 1 record of refkept.fa (FASTA file, records kept) against "
     "depth.tsv; records missing from refkept.fa counted as chimeras "
     "(flagged or unsure)",
     {1, 0, 1, 0, 0}},
    // The detector read the community itself, not the dereplicated reads.
    {"CommunityReadDespiteReads",
     {"--score", "kept.fa", "--score_as", "kept", "--truth", "depth.tsv",
      "--score_input", "output"},
     0, "", {1, 1, 1, 2, 0}},
    {"DereplicatedRecords",
     {"--score", "kept.fa", "--score_as", "kept", "--truth", "depth.tsv"},
     0,
     "Scored 5 records of the detector's input (the dereplicated records) "
     "from 4 records of kept.fa (FASTA file, records kept) against "
     "depth.tsv; records missing from kept.fa counted as chimeras (flagged "
     "or unsure)",
     {1, 1, 1, 2, 0}},
    // Named, the input binds a table too.
    {"TableOutsideTheNamedInput",
     {"--score", "u.tsv", "--truth", "truth.tsv", "--score_input", "accout"},
     1,
     "Line 1 of u.tsv ('sp0/ab=9/name=a') is truth record output:0, which "
     "was not in the detector's input (the records of the --accout file)", {}},
    {"DerepWithoutReads",
     {"--score", "u.tsv", "--truth", "truth.tsv", "--score_input", "derep"},
     1,
     "--score_input derep: truth.tsv has no dereplicated records (the "
     "simulation was run without --depth, or no record was read)", {}},
    {"InputOfNoKnownKind",
     {"--score", "u.tsv", "--truth", "truth.tsv", "--score_input", "reads"},
     1, "--score_input must be output, accout or derep, not 'reads'", {}},
    {"NewOptionWithoutScore",
     {"--score_unsure", "chimera"},
     1, "--score_input, --score_unsure and --score_partial go with --score", {}},
};

void PrintTo(const ScoreCase &c, std::ostream *os) { *os << c.name; }

class ScoreOptionsCase : public ScoreOptionsRun,
                         public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(ScoreOptionsCase, GivesItsStatusMessageAndCounts) {
  const ScoreCase &c = GetParam();
  const std::string all = truth_test::RunScoreCase(*dir_, c.name, c.args, c.status, c.text);
  if (c.status == 0) {
    EXPECT_EQ(all, truth_test::ScoreLine("all", "all", c.all));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreOptionsCase, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<ScoreCase> &info) {
      return std::string(info.param.name);
    });

// Records with the same letters no longer stop the score: a plain run of
// species-12 (2,572 records, many sharing their letters) scored from a
// FASTA of every record under names of the detector's own.
TEST(ScoreSameLetters, PlainRunKeptUnderOtherNames) {
  const std::string dir = testing_support::MakeTempDir();
  RunResult run = RunMivra({"--input", testing_support::DataPath("species-12.fa"),
                            "--output", "out.fa", "--truthout", "truth.tsv",
                            "--randseed", "3", "--quiet"},
                           dir);
  ASSERT_EQ(run.status, 0) << run.err;
  std::string kept;
  std::vector<std::string> sequences;
  unsigned n = 0;
  for (const auto &record :
       testing_support::ParseFasta(ReadFile(dir + "/out.fa"))) {
    kept += ">Zotu" + std::to_string(++n) + "\n" + record.Seq + "\n";
    sequences.push_back(record.Seq);
  }
  WriteFile(dir + "/kept.fa", kept);
  run = RunMivra({"--score", "kept.fa", "--score_as", "kept", "--truth",
                  "truth.tsv", "--scoreout", "score.tsv"},
                 dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // Every sequence kept: each distinct one a true or a false negative.
  std::sort(sequences.begin(), sequences.end());
  const size_t distinct =
      size_t(std::unique(sequences.begin(), sequences.end()) - sequences.begin());
  ASSERT_LT(distinct, n) << "the run must hold records with the same letters";
  const std::string table = ReadFile(dir + "/score.tsv");
  const size_t all = table.find("\nall\tall\t0\t0\t");
  ASSERT_NE(all, std::string::npos) << table;
  unsigned long fn = 0, tn = 0;
  ASSERT_EQ(sscanf(table.c_str() + all, "\nall\tall\t0\t0\t%lu\t%lu", &fn, &tn), 2);
  EXPECT_EQ(fn + tn, distinct);
  EXPECT_EQ(tn, 12u) << "the twelve species";
}

}  // namespace
