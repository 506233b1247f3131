// Matching calls to truth rows, the records a FASTA of calls speaks about,
// and the counts and ratios of the score table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score/match.h"
#include "score/score_table.h"
#include "truth/truth_test_support.h"

namespace {

using score::Call;
using score::CallsFile;
using score::CallsShape;
using score::FastaMeaning;
using score::ScoredRecord;
using truth::TruthRow;
using score::Verdict;
using truth_test::ChimeraRow;
using truth_test::FatalEnding;
using truth_test::SpeciesRow;

// Each bin takes in its lower end and stops just short of its upper one: 80.0 falls in 80-90 and
// 79.999 in <80, 95.0 in 95-97 and 97.0 in 97-99.
TEST(IdentityBin, BinsAreHalfOpenAtTheirUpperEnd) {
  const std::pair<double, const char *> cases[] = {
      {0.0, "<80"},     {79.999, "<80"},  {80.0, "80-90"}, {89.999, "80-90"},
      {90.0, "90-95"},  {94.999, "90-95"}, {95.0, "95-97"}, {97.0, "97-99"},
      {98.999, "97-99"}, {99.0, ">=99"},  {100.0, ">=99"}};
  for (const auto &[identity, bin] : cases)
    EXPECT_EQ(score::IdentityBin(identity), bin) << identity;
}

// Three species and three chimeras of the --output file.
std::vector<TruthRow> Community() {
  // The space in sp0's label is matched by calls that write it as '_'. Rows 3 and 5 have one cut
  // point each, so two segments; row 4 has cuts at 2 and 5, so three.
  return {SpeciesRow(0, "sp0", "AAAACCCC", "sp0/ab=5/name=A a"),
          SpeciesRow(1, "sp1", "GGGGTTTT", "sp1/ab=4/name=B"),
          SpeciesRow(2, "sp2", "ACACACAC", "sp2/ab=3/name=C"),
          ChimeraRow(3, {"sp0", "sp1"}, {4}, 85.0, "AAAATTTT", "ch0/ab=1"),
          ChimeraRow(4, {"sp1", "sp2"}, {2, 5}, 97.5, "GGCACTTT", "ch1/ab=1"),
          ChimeraRow(5, {"sp2", "sp0"}, {4}, 99.0, "ACACCCCC", "ch2/ab=1")};
}

// Worked tally: row 0 N is tn, row 1 Y is fp, row 2 ? is unsure, rows 3, 5 and 6 Y are tp, row 4 N
// is fn. That gives 3/4 for both sensitivity and precision. A ratio is NA when its denominator is
// 0, and f1 is NA only when both ratios are.
TEST(ScoreTable, CountsAndRatiosByScope) {
  std::vector<TruthRow> truth = Community();
  // Skews 0.5, 2 (a bin's lower end is in it) and 16 (the last bin's).
  const double skews[][3] = {{10, 5, 10}, {8, 4, 2}, {32, 40, 2}};
  // Skew is the smaller parent abundance over the chimera's: 5/10 = 0.5, 4/2 = 2 and 32/2 = 16,
  // which land in <1, 2-4 and >=16.
  for (int i = 0; i < 3; ++i) {
    truth[3 + i].parent_abundance = {{"a", skews[i][0]}, {"b", skews[i][1]}};
    truth[3 + i].chimera_abundance = skews[i][2];
  }
  // Species 1, flagged, is a fake model.
  truth[1].made_from = "fake:sp0:0-3+sp2:4-7";
  // A chimera without a read has no skew and is counted in no skew bin.
  truth.push_back(truth[5]);
  // Row 6 has the same letters as row 5, but it is still tallied on its own as a tp here, in the
  // all, segments and identity lines, because TallyScores counts each scored record it is given.
  truth.back().chimera_abundance = 0;
  const std::vector<ScoredRecord> scored = {
      {0, Verdict::kNotChimera}, {1, Verdict::kChimera},
      {2, Verdict::kUnsure},     {3, Verdict::kChimera},
      {4, Verdict::kNotChimera}, {5, Verdict::kChimera},
      {6, Verdict::kChimera}};
  EXPECT_EQ(score::FormatScoreTsv(score::TallyScores(truth, scored)),
            "scope\tbin\ttp\tfp\tfn\ttn\tunsure\tsensitivity\tprecision\tf1\n"
            "all\tall\t3\t1\t1\t1\t1\t0.7500\t0.7500\t0.7500\n"
            "segments\t1\t0\t1\t0\t1\t1\tNA\t0.0000\t0.0000\n"
            "segments\t2\t3\t0\t0\t0\t0\t1.0000\t1.0000\t1.0000\n"
            "segments\t3\t0\t0\t1\t0\t0\t0.0000\tNA\t0.0000\n"
            "identity\t<80\t0\t0\t0\t0\t0\tNA\tNA\tNA\n"
            "identity\t80-90\t1\t0\t0\t0\t0\t1.0000\t1.0000\t1.0000\n"
            "identity\t90-95\t0\t0\t0\t0\t0\tNA\tNA\tNA\n"
            "identity\t95-97\t0\t0\t0\t0\t0\tNA\tNA\tNA\n"
            "identity\t97-99\t0\t0\t1\t0\t0\t0.0000\tNA\t0.0000\n"
            "identity\t>=99\t2\t0\t0\t0\t0\t1.0000\t1.0000\t1.0000\n"
            "skew\t<1\t1\t0\t0\t0\t0\t1.0000\t1.0000\t1.0000\n"
            "skew\t1-2\t0\t0\t0\t0\t0\tNA\tNA\tNA\n"
            "skew\t2-4\t0\t0\t1\t0\t0\t0.0000\tNA\t0.0000\n"
            "skew\t4-8\t0\t0\t0\t0\t0\tNA\tNA\tNA\n"
            "skew\t8-16\t0\t0\t0\t0\t0\tNA\tNA\tNA\n"
            "skew\t>=16\t1\t0\t0\t0\t0\t1.0000\t1.0000\t1.0000\n"
            "species\treference\t0\t0\t0\t1\t1\tNA\tNA\tNA\n"
            "species\tfake_model\t0\t1\t0\t0\t0\tNA\t0.0000\t0.0000\n"
            "species\tvariant\t0\t0\t0\t0\t0\tNA\tNA\tNA\n");
}

// Each column is padded to its widest entry. sensitivity is 12/(12+3) = 0.8000, precision is
// 12/12, and f1 is 2·0.8·1/1.8 = 0.8889.
TEST(ScoreTable, TextAlignsNamesLeftAndFiguresRight) {
  const std::vector<score::ScoreLine> lines = {
      {"all", "all", {12, 0, 3, 100, 0}}, {"segments", "2", {12, 0, 3, 0, 0}}};
  EXPECT_EQ(score::FormatScoreText(lines),
            "scope     bin  tp  fp  fn   tn  unsure  sensitivity  precision      f1\n"
            "all       all  12   0   3  100       0       0.8000     1.0000  0.8889\n"
            "segments  2    12   0   3    0       0       0.8000     1.0000  0.8889\n");
}

TEST(DetectorInput, OutputRowsOrDereplicatedRecords) {
  std::vector<TruthRow> truth = Community();
  TruthRow accepted = ChimeraRow(0, {"sp0", "sp2"}, {3}, 90, "AAAACAC", "a0");
  accepted.file = "accout";
  truth.push_back(accepted);
  // With no reads recorded, the input is every row of the --output file, so the accout row is left
  // out.
  EXPECT_EQ(score::DetectorInputRows(truth),
            (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
  // A truth with only accepted rows yields all of them.
  EXPECT_EQ(score::DetectorInputRows({accepted, accepted}),
            (std::vector<size_t>{0, 1}));
  // With reads: sp0 (label with a space, derep with '_') and ch1 stand for
  // their dereplicated records; sp1 went into sp2's; ch0 got no reads.
  truth[0].reads = 5;
  truth[0].derep = "sp0/ab=5/name=A_a";
  truth[1].reads = 2;
  truth[1].derep = truth[2].label;
  truth[2].reads = 1;
  truth[2].derep = truth[2].label;
  truth[3].reads = 0;
  truth[4].reads = 1;
  truth[4].derep = truth[4].label;
  // Once reads are set, only rows whose derep names themselves are kept. Row 0 counts because its
  // derep differs from its label only by '_' for the space. Row 1 went into row 2's record, and
  // row 3 got no reads.
  EXPECT_EQ(score::DetectorInputRows(truth), (std::vector<size_t>{0, 2, 4}));
}

// The position is what error messages cite as the record or line number. The verdict keeps its
// default unless a test sets it for a table shape.
Call FastaCall(const std::string &label, const std::string &sequence,
               unsigned position) {
  Call call;
  call.label = label;
  call.sequence = sequence;
  call.position = position;
  return call;
}

// The verdict of every row scored, in row order ('Y', 'N', '?').
std::string Verdicts(const std::vector<ScoredRecord> &scored) {
  std::string text;
  for (const ScoredRecord &record : scored)
    text += std::to_string(record.row) +
            (record.verdict == Verdict::kChimera      ? "Y"
             : record.verdict == Verdict::kNotChimera ? "N"
                                                      : "?") +
            " ";
  return text;
}

// kKept marks the rows found in the file N and every other row Y; kFlagged is the reverse. Row 0
// is found through its label with ";size=" and the '_' form, row 1 through the label's first word,
// and row 2 through its letters regardless of case.
TEST(MatchCalls, FastaByLabelOrByLetters) {
  CallsFile kept;
  kept.calls = {FastaCall("sp0/ab=5/name=A_a;size=9", "", 1),
                FastaCall("ASV2", "acacacac", 2),  // sp2 by its letters
                FastaCall("sp1/ab=4/name=B extra", "", 3)};
  const std::vector<TruthRow> truth = Community();
  EXPECT_EQ(Verdicts(score::MatchCalls(truth, kept, FastaMeaning::kKept, "k")),
            "0N 1N 2N 3Y 4Y 5Y ");
  EXPECT_EQ(
      Verdicts(score::MatchCalls(truth, kept, FastaMeaning::kFlagged, "k")),
      "0Y 1Y 2Y 3N 4N 5N ");
}

// Records with the same letters are one sequence, however named: the
// twins 3 and 6 are scored once, and 7, a chimera with the letters of
// species 1, is that species.
TEST(MatchCalls, SameLettersAreOneSequence) {
  std::vector<TruthRow> truth = Community();
  truth.push_back(ChimeraRow(6, {"sp0", "sp1"}, {4}, 85.0, "AAAATTTT", "ch3"));
  truth.push_back(ChimeraRow(7, {"sp1", "sp0"}, {4}, 99.5, "GGGGTTTT", "ch4"));
  CallsFile kept;
  kept.calls = {FastaCall("a", "GGGGTTTT", 1), FastaCall("b", "ggggtttt", 2),
                FastaCall("c", "aaaatttt", 3), FastaCall("ch3", "", 4)};
  // Rows 1 and 7 share letters, and so do rows 3 and 6, so four calls cover two sequences. Row 6
  // is folded into row 3 and row 7 into species row 1, which is why neither appears. Rows 0, 2, 4
  // and 5 are absent and so flagged.
  EXPECT_EQ(Verdicts(score::MatchCalls(truth, kept, FastaMeaning::kKept, "k")),
            "0Y 1N 2Y 3N 4Y 5Y ");
  CallsFile table;
  table.shape = CallsShape::kUchimeOut;
  // ch4 (row 7) and sp1 give one sequence Y and N, so it is Y. ch3 (row 6) and ch0 (row 3) give ?
  // and N, so it is N: Y beats N, and N beats ?.
  const std::pair<const char *, Verdict> lines[] = {
      {"ch4", Verdict::kChimera},  {"ch3", Verdict::kUnsure},
      {"ch0/ab=1", Verdict::kNotChimera}, {"sp1/ab=4/name=B", Verdict::kNotChimera},
      {"sp0/ab=5/name=A_a", Verdict::kNotChimera},
      {"sp2/ab=3/name=C", Verdict::kUnsure}, {"ch1/ab=1", Verdict::kUnsure},
      {"ch2/ab=1", Verdict::kChimera}};
  for (const auto &[label, verdict] : lines) {
    table.calls.push_back(FastaCall(label, "", unsigned(table.calls.size() + 1)));
    table.calls.back().verdict = verdict;
  }
  // In the order of each sequence's first line, as strong as its strongest.
  EXPECT_EQ(Verdicts(score::MatchCalls(truth, table, FastaMeaning::kKept, "u")),
            "1Y 3N 0N 2? 4? 5Y ");
}

// Table calls carry the dereplicated label plus ";size=". The result follows the table's line
// order, not row order.
TEST(MatchCalls, TableRowsInTheirOrderWithDereplicatedLabels) {
  std::vector<TruthRow> truth = Community();
  truth[1].reads = 3;
  truth[1].derep = truth[1].label;
  truth[4].reads = 1;
  truth[4].derep = truth[4].label;
  CallsFile table;
  table.shape = CallsShape::kUchimeOut;
  table.calls = {FastaCall("ch1/ab=1;size=1", "", 1),
                 FastaCall("sp1/ab=4/name=B;size=3", "", 2)};
  table.calls[0].verdict = Verdict::kUnsure;
  table.calls[1].verdict = Verdict::kNotChimera;
  EXPECT_EQ(Verdicts(score::MatchCalls(truth, table, FastaMeaning::kKept, "u")),
            "4? 1N ");
}

// One refused call set, with the message MatchCalls must end on.
struct BadMatch {
  const char *name;
  std::vector<TruthRow> truth;
  CallsShape shape;
  std::vector<Call> calls;
  std::string message;
};

// Makes gtest print only the case name instead of the truth rows.
void PrintTo(const BadMatch &c, std::ostream *os) { *os << c.name; }

// Every row has a read, but only rows 0 and 1 stand for their own dereplicated record, so rows 2-5
// are outside the detector's input.
std::vector<TruthRow> CommunityWithReads() {
  std::vector<TruthRow> truth = Community();
  for (TruthRow &row : truth) row.reads = 1;
  truth[0].derep = "sp0/ab=5/name=A_a";
  truth[1].derep = truth[1].label;
  return truth;
}

class MatchCallsRefuses : public ::testing::TestWithParam<BadMatch> {};

TEST_P(MatchCallsRefuses, WithAMessage) {
  CallsFile calls;
  calls.shape = GetParam().shape;
  calls.calls = GetParam().calls;
  // MatchCalls must exit with status 1 rather than return.
  EXPECT_EXIT(score::MatchCalls(GetParam().truth, calls, FastaMeaning::kKept,
                               "calls"),
              ::testing::ExitedWithCode(1), FatalEnding(GetParam().message));
}

// FASTA records are cited as "record", table lines as "line". A table matches only by label, so
// "sp0/ab=5/name=A" fails even with sp0's letters. Two labels that differ only after ";size=" are
// the same record, which may be called once.
INSTANTIATE_TEST_SUITE_P(
    Calls, MatchCallsRefuses,
    ::testing::Values(
        BadMatch{"FastaRecordsMatchNothing", Community(), CallsShape::kFasta,
                 {FastaCall("sp0/ab=5/name=A_a", "", 1),
                  FastaCall("x1;size=2", "AAAA", 2), FastaCall("x2", "", 3)},
                 "2 of the 3 records of calls match no truth record by label "
                 "or sequence; the first is record 2, 'x1;size=2'"},
        BadMatch{"TableRowMatchesNothing", Community(), CallsShape::kUchimeOut,
                 {FastaCall("sp0/ab=5/name=A", "AAAACCCC", 4)},
                 "1 of the 1 records of calls match no truth record by label; "
                 "the first is line 4, 'sp0/ab=5/name=A'"},
        BadMatch{"CalledTwice", Community(), CallsShape::kUchimeOut5,
                 {FastaCall("ch0/ab=1;size=1", "", 1),
                  FastaCall("sp1/ab=4/name=B", "", 2),
                  FastaCall("ch0/ab=1;size=3", "", 3)},
                 "line 1 and line 3 of calls are the same truth record "
                 "output:3; a record may be called only once"},
        BadMatch{"NotDereplicated", CommunityWithReads(), CallsShape::kFasta,
                 {FastaCall("sp1/ab=4/name=B", "", 1),
                  FastaCall("sp2/ab=3/name=C", "", 2)},
                 "Record 2 of calls ('sp2/ab=3/name=C') is truth record "
                 "output:2, which was not in the detector's input (the "
                 "dereplicated records)"}),
    [](const ::testing::TestParamInfo<BadMatch> &info) {
      // The case name becomes the test's name.
      return std::string(info.param.name);
    });

// Without reads the input is the --output records, so a call naming the accepted row a0 is refused
// even though a truth row matches it.
TEST(MatchCalls, AcceptedChimeraIsNotInTheCommunity) {
  std::vector<TruthRow> truth = Community();
  truth.push_back(ChimeraRow(0, {"sp0", "sp2"}, {3}, 90, "AAAACAC", "a0"));
  truth.back().file = "accout";
  CallsFile flagged;
  flagged.calls = {FastaCall("a0", "", 1)};
  EXPECT_EXIT(score::MatchCalls(truth, flagged, FastaMeaning::kFlagged, "c"),
              ::testing::ExitedWithCode(1),
              FatalEnding("Record 1 of c ('a0') is truth record accout:0, "
                          "which was not in the detector's input (the records "
                          "of the --output file)"));
}

}  // namespace
