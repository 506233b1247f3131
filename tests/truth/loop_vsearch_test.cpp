// The benchmark loop end to end with the real vsearch: references prepared
// from bundled data, a community simulated with reads, vsearch's de novo
// calls on the dereplicated reads and its reference calls on the accepted
// chimeras, each scored by --score. The score tables must equal a count made
// here from the calls file and the truth file, both read by this test's own
// parsers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "truth_test_support.h"
#include "plain_truth.h"
#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using testing_support::DataPath;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;


// Query (column 2, without ";size=") and verdict (last column) of each line
// of a --uchimeout table.
std::vector<std::pair<std::string, char>> CallsOf(const std::string &text) {
  std::vector<std::pair<std::string, char>> calls;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = plain_truth::SplitOn(line, '\t');
    const std::string query = cells.at(1).substr(0, cells[1].find(";size="));
    calls.emplace_back(query, line.back());
  }
  return calls;
}

// The score table of calls whose query names a truth row by `column` (the
// derep label for de novo calls on the reads, the label otherwise).
std::string CountScores(const std::vector<plain_truth::Row> &truth,
                        const std::vector<std::pair<std::string, char>> &calls,
                        const char *column) {
  std::map<std::string, const plain_truth::Row *> by_name;
  for (const plain_truth::Row &row : truth)
    // Several rows may share a derep label: the one it was taken from.
    if (std::string(column) != "derep" || row.at("derep") == row.at("label"))
      by_name[row.at(column)] = &row;
  truth_test::ScoreTally tally;
  for (const auto &[query, verdict] : calls) {
    const auto found = by_name.find(query);
    EXPECT_NE(found, by_name.end()) << query;
    if (found == by_name.end()) continue;
    const plain_truth::Row &row = *found->second;
    const bool chimera = row.at("kind") == "chimera";
    tally.Add(chimera, unsigned(std::stoul(row.at("segments"))),
              strtod(row.at("top_identity").c_str(), nullptr), verdict,
              plain_truth::Skew(row),
              row.at("made_from") == "NA" ? "" : row.at("made_from"));
  }
  return tally.Table();
}

int Shell(const std::string &dir, const std::string &command) {
  return system(("cd '" + dir + "' && " + command + " 2>/dev/null").c_str());
}

TEST(LoopVsearch, DetectorCallsScoreAsCountedFromThem) {
  if (system("vsearch --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "vsearch is not installed";
  const std::string dir = testing_support::MakeTempDir();
  RunResult run = RunMivra({"--prepare", DataPath("species-100.fa"), "--output",
                            "species.fa", "--sample", "40", "--abmodel",
                            "lognormal", "--randseed", "1", "--quiet"},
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
                       "--uchimeout calls.tsv"),
            0);
  ASSERT_EQ(Shell(dir, "vsearch --quiet --uchime_ref accepted.fa --db "
                       "species.fa --uchimeout refcalls.tsv"),
            0);

  const std::vector<plain_truth::Row> truth =
      plain_truth::Parse(ReadFile(dir + "/truth.tsv"));
  const struct {
    const char *calls, *column;
    size_t records;  // what the detector read
  } cases[] = {
      {"calls.tsv", "derep",
       testing_support::ParseFasta(ReadFile(dir + "/derep.fa")).size()},
      {"refcalls.tsv", "label",
       testing_support::ParseFasta(ReadFile(dir + "/accepted.fa")).size()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.calls);
    const auto calls = CallsOf(ReadFile(dir + "/" + c.calls));
    EXPECT_EQ(calls.size(), c.records) << "every record read is called";
    run = RunMivra({"--score", c.calls, "--truth", "truth.tsv", "--scoreout",
                    "score.tsv"},
                   dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string expected = CountScores(truth, calls, c.column);
    EXPECT_EQ(ReadFile(dir + "/score.tsv"), expected);
    // A loop in which the detector finds nothing proves little.
    EXPECT_EQ(expected.find("all\tall\t0\t"), std::string::npos) << expected;
    if (std::string(c.column) == "derep") {
      EXPECT_EQ(expected.find("skew\t>=16\t0\t0\t0\t"), std::string::npos)
          << "chimeras of a high skew were read: " << expected;
    }
  }
}

}  // namespace

namespace {

// With --read_accepted, de novo detection reaches the identity window that
// the accept window takes out of the community: vsearch's calls on the
// reads score as counted here, with chimeras in every bin of the window.
TEST(LoopVsearch, AcceptedChimerasReadScoreInTheirIdentityBins) {
  if (system("vsearch --version >/dev/null 2>&1") != 0)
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
  const std::string expected =
      CountScores(truth, CallsOf(ReadFile(dir + "/calls.tsv")), "derep");
  EXPECT_EQ(ReadFile(dir + "/score.tsv"), expected);
  for (const char *bin : {"80-90", "90-95", "95-97"}) {
    const size_t at = expected.find(std::string("identity\t") + bin + "\t");
    ASSERT_NE(at, std::string::npos);
    const std::vector<std::string> cells =
        plain_truth::SplitOn(expected.substr(at, expected.find('\n', at) - at), '\t');
    EXPECT_GT(std::stoul(cells[2]) + std::stoul(cells[4]), 0u)
        << "no accepted chimera read in " << bin << ": " << expected;
  }
}

}  // namespace
