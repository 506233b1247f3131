// The benchmark loop end to end with the real vsearch: references prepared
// from bundled data (as they are, and as clustered references whose names
// carry ";size="), a community simulated with reads, vsearch's de novo calls
// on the dereplicated reads and its reference calls on the accepted
// chimeras, each scored by --score: the tables, and the FASTA files vsearch
// writes under names of its own (--relabel), found by their letters. The
// score tables must equal a count made here from the calls file and the
// truth file, both read by this test's own parsers; records with the same
// letters count once, as one sequence, a species when any of them is one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "truth/truth_test_support.h"
#include "truth/plain_truth.h"
#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using testing_support::DataPath;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;

std::string BeforeSize(const std::string &label) {
  return label.substr(0, label.find(";size="));
}

// Query (column 2, without ";size=") and verdict (last column) of each line
// of a --uchimeout table.
std::vector<std::pair<std::string, char>> CallsOf(const std::string &text) {
  std::vector<std::pair<std::string, char>> calls;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = plain_truth::SplitOn(line, '\t');
    calls.emplace_back(BeforeSize(cells.at(1)), line.back());
  }
  return calls;
}

// The rows the detector read: the dereplicated records (rows standing for
// their own derep record) or the accepted chimeras.
std::vector<const plain_truth::Row *> InputRows(
    const std::vector<plain_truth::Row> &truth, bool accepted) {
  std::vector<const plain_truth::Row *> rows;
  for (const plain_truth::Row &row : truth)
    if (accepted ? row.at("file") == "accout"
                 : row.at("derep") == row.at("label"))
      rows.push_back(&row);
  return rows;
}

int Strength(char verdict) { return verdict == 'Y' ? 2 : verdict == 'N' ? 1 : 0; }

// The score table of verdicts given by letters: one line per distinct
// sequence of the input, a species when any of its rows is one, binned by
// that row (or its first).
std::string CountScores(const std::vector<const plain_truth::Row *> &input,
                        const std::map<std::string, char> &verdict_of) {
  std::map<std::string, const plain_truth::Row *> first_of;
  std::vector<std::string> order;
  for (const plain_truth::Row *row : input) {
    const std::string &letters = row->at("sequence");
    auto [at, added] = first_of.emplace(letters, row);
    if (added) order.push_back(letters);
    else if (row->at("kind") == "species") at->second = row;
  }
  truth_test::ScoreTally tally;
  for (const std::string &letters : order) {
    const plain_truth::Row &row = *first_of[letters];
    const auto found = verdict_of.find(letters);
    EXPECT_NE(found, verdict_of.end()) << row.at("key") << " is not called";
    if (found == verdict_of.end()) continue;
    tally.Add(row.at("kind") == "chimera",
              unsigned(std::stoul(row.at("segments"))),
              strtod(row.at("top_identity").c_str(), nullptr), found->second,
              plain_truth::Skew(row),
              row.at("made_from") == "NA" ? "" : row.at("made_from"));
  }
  return tally.Table();
}

// Verdicts by letters from a table whose queries name rows by `column`;
// a name with a ";size=" of its own (a clustered reference) is cut there
// as the query is.
std::map<std::string, char> TableVerdicts(
    const std::vector<const plain_truth::Row *> &input, const char *column,
    const std::vector<std::pair<std::string, char>> &calls) {
  std::map<std::string, const plain_truth::Row *> by_name;
  for (const plain_truth::Row *row : input) {
    by_name.emplace(row->at(column), row);
    by_name.emplace(BeforeSize(row->at(column)), row);
  }
  std::map<std::string, char> verdict_of;
  for (const auto &[query, verdict] : calls) {
    const auto found = by_name.find(query);
    EXPECT_NE(found, by_name.end()) << query;
    if (found == by_name.end()) continue;
    char &v = verdict_of.emplace(found->second->at("sequence"), '?').first->second;
    if (Strength(verdict) > Strength(v)) v = verdict;
  }
  return verdict_of;
}

// Verdicts by letters from a FASTA of kept or flagged records.
std::map<std::string, char> FastaVerdicts(
    const std::vector<const plain_truth::Row *> &input, const std::string &text,
    bool flagged) {
  std::set<std::string> present;
  for (const auto &record : testing_support::ParseFasta(text))
    present.insert(plain_truth::Upper(record.Seq));
  std::map<std::string, char> verdict_of;
  for (const plain_truth::Row *row : input) {
    const std::string &letters = row->at("sequence");
    verdict_of[letters] = (present.count(letters) > 0) == flagged ? 'Y' : 'N';
  }
  return verdict_of;
}

int Shell(const std::string &dir, const std::string &command) {
  return system(("cd '" + dir + "' && " + command + " 2>/dev/null").c_str());
}

// species-100 as clustered references name their records: "Otu7;size=931;".
std::string Clustered(const std::string &fasta) {
  std::string out;
  unsigned n = 0;
  for (const auto &record : testing_support::ParseFasta(fasta)) {
    ++n;
    out += ">Otu" + std::to_string(n) + ";size=" +
           std::to_string(1000 - 7 * n) + ";\n" + record.Seq + "\n";
  }
  return out;
}

class LoopVsearch : public ::testing::TestWithParam<bool> {};

TEST_P(LoopVsearch, DetectorCallsScoreAsCountedFromThem) {
  if (!testing_support::HaveVsearch())
    GTEST_SKIP() << "vsearch is not installed";
  const bool clustered = GetParam();
  const std::string dir = testing_support::MakeTempDir();
  std::string references = DataPath("species-100.fa");
  if (clustered) {
    references = "clustered.fa";
    testing_support::WriteFile(dir + "/" + references,
                               Clustered(ReadFile(DataPath("species-100.fa"))));
  }
  RunResult run = RunMivra({"--prepare", references, "--output", "species.fa",
                            "--sample", "40", "--abmodel", "lognormal",
                            "--randseed", "1", "--quiet"},
                           dir);
  ASSERT_EQ(run.status, 0) << run.err;
  run = RunMivra({"--input", "species.fa", "--output", "community.fa",
                  "--accout", "accepted.fa", "--truthout", "truth.tsv",
                  "--depth", "100000", "--derepout", "derep.fa",
                  "--chimera_share", "0.1", "--mivra_divlo", "80",
                  "--mivra_divhi", "97", "--mivra_iters", "3",
                  "--mivra_nperiter", "30", "--quiet"},
                 dir);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(Shell(dir, "vsearch --quiet --uchime_denovo derep.fa "
                       "--uchimeout calls.tsv --nonchimeras kept.fa "
                       "--relabel ASV"),
            0);
  ASSERT_EQ(Shell(dir, "vsearch --quiet --uchime_ref accepted.fa --db "
                       "species.fa --uchimeout refcalls.tsv --chimeras "
                       "refflagged.fa --relabel Ref"),
            0);

  const std::vector<plain_truth::Row> truth =
      plain_truth::Parse(ReadFile(dir + "/truth.tsv"));
  const auto reads = InputRows(truth, false), accepted = InputRows(truth, true);
  const struct {
    std::vector<std::string> args;
    const std::vector<const plain_truth::Row *> &input;
    std::map<std::string, char> verdicts;
  } cases[] = {
      {{"--score", "calls.tsv"}, reads,
       TableVerdicts(reads, "derep", CallsOf(ReadFile(dir + "/calls.tsv")))},
      {{"--score", "refcalls.tsv"}, accepted,
       TableVerdicts(accepted, "label",
                     CallsOf(ReadFile(dir + "/refcalls.tsv")))},
      {{"--score", "kept.fa", "--score_as", "kept"}, reads,
       FastaVerdicts(reads, ReadFile(dir + "/kept.fa"), false)},
      {{"--score", "refflagged.fa", "--score_as", "flagged", "--score_input",
        "accout"},
       accepted, FastaVerdicts(accepted, ReadFile(dir + "/refflagged.fa"), true)},
  };
  EXPECT_EQ(CallsOf(ReadFile(dir + "/calls.tsv")).size(),
            testing_support::ParseFasta(ReadFile(dir + "/derep.fa")).size())
      << "every record read is called";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--truth", "truth.tsv", "--scoreout", "score.tsv"});
    run = RunMivra(args, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string expected = CountScores(c.input, c.verdicts);
    EXPECT_EQ(ReadFile(dir + "/score.tsv"), expected);
    // A loop in which the detector finds nothing proves little.
    EXPECT_EQ(expected.find("all\tall\t0\t"), std::string::npos) << expected;
    if (&c.input == &reads) {
      EXPECT_EQ(expected.find("skew\t>=16\t0\t0\t0\t"), std::string::npos)
          << "chimeras of a high skew were read: " << expected;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(References, LoopVsearch, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return std::string(info.param ? "Clustered"
                                                          : "AsTheyAre");
                         });

// With --read_accepted, de novo detection reaches the identity window that
// the accept window takes out of the community: vsearch's calls on the
// reads score as counted here, with chimeras in every bin of the window.
TEST(LoopVsearchReadAccepted, AcceptedChimerasReadScoreInTheirIdentityBins) {
  if (!testing_support::HaveVsearch())
    GTEST_SKIP() << "vsearch is not installed";
  const std::string dir = testing_support::MakeTempDir();
  RunResult run = RunMivra({"--input", DataPath("species-12.fa"), "--output",
                            "community.fa", "--accout", "accepted.fa",
                            "--truthout", "truth.tsv", "--depth", "50000",
                            "--derepout", "derep.fa", "--chimera_share", "0.1",
                            "--read_accepted", "--mivra_divlo", "80",
                            "--mivra_divhi", "97", "--mivra_iters", "3",
                            "--mivra_nperiter", "30", "--quiet"},
                           dir);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(Shell(dir, "vsearch --quiet --uchime3_denovo derep.fa "
                       "--uchimeout calls.tsv"),
            0);
  run = RunMivra({"--score", "calls.tsv", "--truth", "truth.tsv",
                  "--scoreout", "score.tsv"},
                 dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<plain_truth::Row> truth =
      plain_truth::Parse(ReadFile(dir + "/truth.tsv"));
  const auto reads = InputRows(truth, false);
  const std::string expected = CountScores(
      reads, TableVerdicts(reads, "derep", CallsOf(ReadFile(dir + "/calls.tsv"))));
  EXPECT_EQ(ReadFile(dir + "/score.tsv"), expected);
  for (const char *bin : {"80-90", "90-95", "95-97"}) {
    const size_t at = expected.find(std::string("identity\t") + bin + "\t");
    ASSERT_NE(at, std::string::npos);
    const std::vector<std::string> cells = plain_truth::SplitOn(
        expected.substr(at, expected.find('\n', at) - at), '\t');
    EXPECT_GT(std::stoul(cells[2]) + std::stoul(cells[4]), 0u)
        << "no accepted chimera read in " << bin << ": " << expected;
  }
}

}  // namespace
