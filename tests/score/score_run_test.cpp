// --score through the real binary. A small community (six species of
// species-12.fa and four chimeras made here from their pieces) goes through
// the real vsearch --uchime_denovo; each of the files vsearch writes is
// scored, and the score table must equal a count made here, independently,
// from the same file. Bad command lines and files end with status 1 and
// leave no score table behind.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "truth/truth_table.h"
#include "truth/truth_test_support.h"
#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using truth::TruthRow;
using truth_test::ChimeraRow;
using truth_test::SpeciesRow;
using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;
using testing_support::WriteFile;

// Six species are taken, so truth rows 0-5 are the species sp0-sp5 and rows 6-9 the chimeras; the
// size formula below and the parent abundance parsed from "sp<k>" both depend on this split.
constexpr unsigned kSpeciesUsed = 6;

// One temporary folder holding truth.tsv and in.fa; `truth` is in the same order as the records of
// `input_fasta`.
struct Community {
  std::string dir;
  std::vector<TruthRow> truth;
  std::string input_fasta;  // what the detector reads, with ;size=
};

// Both ends are fractions of this sequence's own length, truncated toward zero: for 300 letters,
// 1/3 to 2/3 gives lo=100 and hi=200, so 100 letters.
std::string Piece(const std::string &seq, double from, double to) {
  const size_t lo = size_t(seq.size() * from), hi = size_t(seq.size() * to);
  return seq.substr(lo, hi - lo);
}

// Species 0-5 and four chimeras: two halves, three thirds, and one that is
// nearly its top species (a short tail from another), which a detector is
// likely to miss.
Community MakeCommunity() {
  Community c;
  c.dir = testing_support::MakeTempDir();
  // species-12.fa must hold at least kSpeciesUsed records, since the loop indexes the first six
  // directly.
  const std::vector<testing_support::FastaRecord> species =
      testing_support::ParseFasta(
          ReadFile(testing_support::DataPath("species-12.fa")));
  std::vector<std::string> seq;
  for (unsigned i = 0; i < kSpeciesUsed; ++i) {
    seq.push_back(species[i].Seq);
    // Each species is named "sp<i>", and this is the name that std::stoi(parent.substr(2)) reads
    // back as the index when parent abundances are filled in.
    c.truth.push_back(SpeciesRow(i, "sp" + std::to_string(i), species[i].Seq,
                                 species[i].Label));
  }
  // A recipe for one chimera: `parents` gives the pieces from left to right, `cuts` holds one
  // entry fewer than `parents`, and `top_identity` goes into the truth row as given rather than
  // being measured from the letters.
  struct Parts {
    std::vector<unsigned> parents;
    std::vector<double> cuts;  // fractions of each parent where pieces end
    double top_identity;
  };
  // For example, {4, 5, 0} with cuts 1/3 and 2/3 joins the first third of sp4, the middle third of
  // sp5 and the last third of sp0. The last recipe is 96% sp1 followed by the final 4% of sp3.
  const Parts chimeras[] = {{{0, 1}, {0.5}, 83.1},
                            {{2, 3}, {0.5}, 86.2},
                            {{4, 5, 0}, {1.0 / 3, 2.0 / 3}, 70.4},
                            {{1, 3}, {0.96}, 96.0}};
  for (const Parts &p : chimeras) {
    std::string letters;
    std::vector<unsigned> breakpoints;
    std::vector<std::string> names;
    for (size_t i = 0; i < p.parents.size(); ++i) {
      // Piece i starts at the previous cut (0 for the first piece) and ends at its own cut (1 for
      // the last), each measured on its own parent.
      const double from = i == 0 ? 0.0 : p.cuts[i - 1];
      const double to = i < p.cuts.size() ? p.cuts[i] : 1.0;
      // Recorded before the piece is appended, so a breakpoint is the position in the chimera
      // where the next parent begins; halves of a 200-letter sp0 give 100.
      if (i > 0) breakpoints.push_back(unsigned(letters.size()));
      letters += Piece(seq[p.parents[i]], from, to);
      names.push_back("sp" + std::to_string(p.parents[i]));
    }
    // The chimeras take truth indices 6 to 9 and are labelled ch6 to ch9.
    const unsigned index = unsigned(c.truth.size());
    c.truth.push_back(ChimeraRow(index, names, breakpoints, p.top_identity,
                                 letters,
                                 "ch" + std::to_string(index) + "/ab=1.5"));
  }
  // Abundances that make every species a possible parent of every chimera.
  for (size_t i = 0; i < c.truth.size(); ++i) {
    // Species sizes are 100, 90, ..., 50 and chimera sizes are 10, 8, 6, 4, so every chimera is
    // smaller than every species.
    const unsigned size = i < kSpeciesUsed ? 100 - 10 * unsigned(i)
                                           : 10 - 2 * unsigned(i - kSpeciesUsed);
    // Each record keeps its truth label followed by ";size=N"; WithoutSize strips that suffix when
    // a table's query is matched back.
    c.input_fasta += ">" + c.truth[i].label + ";size=" +
                     std::to_string(size) + "\n" + c.truth[i].sequence + "\n";
    // The sizes as simulated abundances, so that the chimeras fall in
    // several skew bins.
    if (i >= kSpeciesUsed) {
      c.truth[i].chimera_abundance = size;
      // Parent sp<k> gets 100 - 10k, the same number as its ;size= in in.fa. For ch6 (sp0 = 100,
      // sp1 = 90, own size 10) the skew comes out as 90 / 10 = 9.
      for (const std::string &parent : c.truth[i].parents)
        c.truth[i].parent_abundance.push_back(
            {parent, 100.0 - 10.0 * std::stoi(parent.substr(2))});
    }
  }
  // truth.tsv and in.fa sit in the run folder, which is why every --score line can name them
  // without a path.
  truth::WriteTruthTable(c.dir + "/truth.tsv", c.truth);
  WriteFile(c.dir + "/in.fa", c.input_fasta);
  return c;
}

// --- the independent count ---------------------------------------------


// The score table for verdicts ('Y', 'N', '?') given by truth label.
std::string ExpectedScores(const std::vector<TruthRow> &truth,
                           const std::map<std::string, char> &verdicts) {
  // The tally is fed only the truth rows that have a verdict, so the expected table counts the
  // same records the binary scored.
  truth_test::ScoreTally tally;
  for (const TruthRow &row : truth) {
    const auto found = verdicts.find(row.label);
    // A record that the calls never mention is left out instead of being counted as 'N'.
    if (found == verdicts.end()) continue;
    const bool chimera = row.kind == truth::TruthKind::kChimera;
    // -1 stands for no skew: species, and chimeras without abundances or with a zero chimera
    // abundance, which also avoids dividing by zero.
    double skew = -1;
    if (chimera && !row.parent_abundance.empty() && row.chimera_abundance &&
        *row.chimera_abundance > 0) {
      double least = row.parent_abundance[0].value;
      for (const auto &parent : row.parent_abundance)
        least = std::min(least, parent.value);
      // Skew is the smallest parent abundance over the chimera's own: for ch9 (sp1 = 90, sp3 = 70,
      // size 4) that is 70 / 4 = 17.5.
      skew = least / *row.chimera_abundance;
    }
    tally.Add(chimera, row.segments, row.top_identity, found->second, skew,
              row.made_from);
  }
  return tally.Table();
}

// Without ";size=", find returns npos and substr keeps the whole label.
std::string WithoutSize(const std::string &label) {
  return label.substr(0, label.find(";size="));
}

// Verdicts as the table says: query in column 2, verdict in the last.
std::map<std::string, char> TableVerdicts(const std::string &text) {
  std::map<std::string, char> verdicts;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The query lies between the first two tabs, and the verdict is the last character of the
    // line. If a label appears twice, the later line's verdict overwrites the earlier one.
    const size_t first = line.find('\t'), second = line.find('\t', first + 1);
    verdicts[WithoutSize(line.substr(first + 1, second - first - 1))] =
        line.back();
  }
  return verdicts;
}

// Verdicts of a FASTA of kept or flagged records: every truth record is
// called by whether its letters are in the file.
std::map<std::string, char> FastaVerdicts(const std::vector<TruthRow> &truth,
                                          const std::string &text,
                                          bool flagged) {
  std::set<std::string> present;
  // Letters are upper-cased before lookup so that the lower-case asv.fa still matches the truth
  // sequences, which are compared as stored.
  for (const auto &record : testing_support::ParseFasta(text)) {
    std::string upper = record.Seq;
    for (char &ch : upper) ch = char(toupper((unsigned char)ch));
    present.insert(upper);
  }
  std::map<std::string, char> verdicts;
  for (const TruthRow &row : truth)
    verdicts[row.label] = present.count(row.sequence) == flagged ? 'Y' : 'N';
  return verdicts;
}

// --- the runs ------------------------------------------------------------

class ScoreVsearch : public ::testing::Test {
 protected:
  // The community and both vsearch runs are made once for the whole suite. Without vsearch,
  // community_ stays null and SetUp skips every test.
  static void SetUpTestSuite() {
    if (!testing_support::HaveVsearch()) return;
    community_ = new Community(MakeCommunity());
    // The quoted cd makes vsearch write u.tsv, c.fa and the rest into the folder the binary is
    // later run in, so the --score lines can use bare names.
    const std::string cd = "cd '" + community_->dir + "' && ";
    // The first run writes the 18-column table and both FASTA files, and the second the 17-column
    // --uchimeout5 table. The && means the second run is skipped once the first fails, and both
    // must exit 0.
    vsearch_ok_ =
        system((cd + "vsearch --quiet --uchime_denovo in.fa --uchimeout u.tsv "
                     "--chimeras c.fa --nonchimeras n.fa 2>/dev/null")
                   .c_str()) == 0 &&
        system((cd + "vsearch --quiet --uchime_denovo in.fa --uchimeout5 "
                     "--uchimeout u5.tsv 2>/dev/null")
                   .c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete community_;
    community_ = nullptr;
  }
  void SetUp() override {
    // A missing vsearch skips the test, while an installed vsearch that failed makes it fail.
    if (community_ == nullptr) GTEST_SKIP() << "vsearch is not installed";
    ASSERT_TRUE(vsearch_ok_) << "vsearch failed in " << community_->dir;
  }

  const std::string &Dir() const { return community_->dir; }
  const std::vector<TruthRow> &Truth() const { return community_->truth; }

  // Scores `calls` into score.tsv; returns the run (status checked).
  RunResult Score(const std::string &calls, const std::string &score_as) {
    // Every call overwrites score.tsv, so each test reads it straight after scoring.
    std::vector<std::string> args = {"--score", calls, "--truth", "truth.tsv",
                                     "--scoreout", "score.tsv"};
    // --score_as is added only for FASTA calls, because a table given --score_as is refused (see
    // ScoreAsOnATable).
    if (!score_as.empty()) args.insert(args.end(), {"--score_as", score_as});
    RunResult run = RunMivra(args, Dir());
    EXPECT_EQ(run.status, 0) << run.err;
    return run;
  }

  // These are shared by all tests of the suite and released in TearDownTestSuite.
  static Community *community_;
  static bool vsearch_ok_;
};

Community *ScoreVsearch::community_ = nullptr;
bool ScoreVsearch::vsearch_ok_ = false;

TEST_F(ScoreVsearch, TablesScoreAsCountedFromThem) {
  for (const char *table : {"u.tsv", "u5.tsv"}) {
    SCOPED_TRACE(table);
    const std::string text = ReadFile(Dir() + "/" + table);
    // Both tables must call every one of the ten truth records before their scores are compared.
    ASSERT_EQ(TableVerdicts(text).size(), Truth().size());
    Score(table, "");
    EXPECT_EQ(ReadFile(Dir() + "/score.tsv"),
              ExpectedScores(Truth(), TableVerdicts(text)));
  }
}

TEST_F(ScoreVsearch, FastaOfFlaggedOrKeptScoresAsCountedFromIt) {
  // A file that names records by their letters only, as DADA2 does.
  std::string by_letters;
  unsigned n = 0;
  // The nonchimeras are rewritten as ASV1, ASV2, ... in lower case, so only a case-insensitive
  // match on sequence can connect them to the truth.
  for (const auto &r :
       testing_support::ParseFasta(ReadFile(Dir() + "/n.fa"))) {
    std::string lower = r.Seq;
    for (char &ch : lower) ch = char(tolower((unsigned char)ch));
    by_letters += ">ASV" + std::to_string(++n) + "\n" + lower + "\n";
  }
  WriteFile(Dir() + "/asv.fa", by_letters);
  const struct {
    const char *file;
    const char *score_as;
  } cases[] = {{"c.fa", "flagged"}, {"n.fa", "kept"}, {"asv.fa", "kept"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    Score(c.file, c.score_as);
    // Only c.fa holds the flagged records; the other two hold what the detector kept.
    const bool flagged = std::string(c.score_as) == "flagged";
    EXPECT_EQ(ReadFile(Dir() + "/score.tsv"),
              ExpectedScores(Truth(), FastaVerdicts(
                                          Truth(), ReadFile(Dir() + "/" + c.file),
                                          flagged)));
  }
}

// Standard output is one heading line, a blank line and then one line per line of score.tsv.
TEST_F(ScoreVsearch, StandardOutputShowsTheSameFigures) {
  const RunResult run = Score("u.tsv", "");
  std::istringstream out(run.out);
  std::string line;
  std::getline(out, line);
  EXPECT_EQ(line, "Scored 10 records of the detector's input (the records "
                  "of the --output file) from 10 lines of u.tsv (vsearch "
                  "--uchimeout table) against truth.tsv; unsure calls (?) "
                  "counted apart");
  std::getline(out, line);
  EXPECT_EQ(line, "");
  // Each further line holds the fields of the matching TSV line.
  std::istringstream tsv(ReadFile(Dir() + "/score.tsv"));
  std::string tsv_line;
  unsigned lines = 0;
  while (std::getline(tsv, tsv_line)) {
    ASSERT_TRUE(std::getline(out, line));
    std::istringstream words(line);
    std::string word, joined;
    while (words >> word) joined += (joined.empty() ? "" : "\t") + word;
    EXPECT_EQ(joined, tsv_line);
    ++lines;
  }
  // header, all, segments 1-3, identity, skew, species
  EXPECT_EQ(lines, 1 + 3 + 6 + 6 + 3 + 1u);
  EXPECT_FALSE(std::getline(out, line));
}

// --- bad input -------------------------------------------------------------

struct BadRun {
  // `name` names the test instance; `message` is the text expected after the fatal error line.
  const char *name;
  std::vector<std::string> args;
  std::string message;
};

// gtest prints a failing case by its name alone.
void PrintTo(const BadRun &c, std::ostream *os) { *os << c.name; }

class ScoreRefuses : public ::testing::TestWithParam<BadRun> {
 protected:
  // No vsearch is needed here: u.tsv is written by hand and the other files come from
  // MakeCommunity.
  static void SetUpTestSuite() {
    community_ = new Community(MakeCommunity());
    const std::string &dir = community_->dir;
    const std::string row =
        "0.0000\t" + community_->truth[0].label +
        ";size=100\t*\t*\t*\t*\t*\t*\t*\t*\t0\t0\t0\t0\t0\t0\t*\tN\n";
    WriteFile(dir + "/u.tsv", row + row);
    // The ten community records plus one four-letter record that matches no truth record, hence "1
    // of the 11 records ... record 11".
    WriteFile(dir + "/stranger.fa",
              community_->input_fasta + ">stranger\nACGT\n");
  }
  static void TearDownTestSuite() {
    delete community_;
    community_ = nullptr;
  }
  static Community *community_;
};

Community *ScoreRefuses::community_ = nullptr;

TEST_P(ScoreRefuses, WithStatusOneAndNoScoreTable) {
  std::vector<std::string> args = GetParam().args;
  // --scoreout is added to every case, including TruthWithoutScore, whose refusal names it.
  args.insert(args.end(), {"--scoreout", "score.tsv"});
  const RunResult run = RunMivra(args, community_->dir);
  EXPECT_EQ(run.status, 1);
  const std::string ending = "\n---Fatal error---\n" + GetParam().message + "\n";
  // This is an ASSERT so that substr is never called with a start past the end of a shorter err.
  ASSERT_GE(run.err.size(), ending.size()) << run.err;
  EXPECT_EQ(run.err.substr(run.err.size() - ending.size()), ending);
  EXPECT_EQ(run.out, "");
  // The folder is shared by all cases, so a score.tsv left by any case would also fail the ones
  // after it.
  EXPECT_FALSE(FileExists(community_->dir + "/score.tsv"));
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ScoreRefuses,
    ::testing::Values(
        BadRun{"TruthNotOurs",
               {"--score", "u.tsv", "--truth", "in.fa"},
               "in.fa is not a truth table written by mivra --truthout (its "
               "first line is not the truth table header)"},
        BadRun{"CallsOfUnknownShape",
               {"--score", "truth.tsv", "--truth", "truth.tsv"},
               "truth.tsv is neither a vsearch --uchimeout table (18 "
               "tab-separated columns, or 17 with --uchimeout5, the last Y, N "
               "or ?) nor a FASTA file"},
        BadRun{"FastaWithoutScoreAs",
               {"--score", "in.fa", "--truth", "truth.tsv"},
               "in.fa is a FASTA file: say with --score_as kept or --score_as "
               "flagged whether it holds the records the detector kept or "
               "those it flagged"},
        BadRun{"ScoreAsNeitherKeptNorFlagged",
               {"--score", "in.fa", "--truth", "truth.tsv", "--score_as",
                "chimeras"},
               "--score_as must be kept or flagged, not 'chimeras'"},
        BadRun{"ScoreAsOnATable",
               {"--score", "u.tsv", "--truth", "truth.tsv", "--score_as",
                "kept"},
               "--score_as is for a FASTA of calls; u.tsv is a vsearch "
               "--uchimeout table"},
        BadRun{"ScoreWithoutTruth", {"--score", "u.tsv"},
               "--score needs --truth, the --truthout table of the "
               "simulation"},
        BadRun{"TruthWithoutScore", {"--truth", "truth.tsv"},
               "--truth, --score_as and --scoreout go with --score"},
        BadRun{"WithSimulationFiles",
               {"--score", "u.tsv", "--truth", "truth.tsv", "--input",
                "in.fa"},
               "--score runs on its own: it takes no --input, --output or "
               "--accout"},
        BadRun{"UnmatchedRecord",
               {"--score", "stranger.fa", "--truth", "truth.tsv", "--score_as",
                "kept"},
               "1 of the 11 records of stranger.fa match no truth record by "
               "label or sequence; the first is record 11, 'stranger'"},
        BadRun{"RecordCalledTwice",
               {"--score", "u.tsv", "--truth", "truth.tsv"},
               "line 1 and line 2 of u.tsv are the same truth record "
               "output:0; a record may be called only once"}),
    [](const ::testing::TestParamInfo<BadRun> &info) {
      // Each instance is named after BadRun::name, so names must be unique valid identifiers.
      return std::string(info.param.name);
    });

}  // namespace
