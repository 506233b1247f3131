// A chimera made twice alike (same parents, breakpoint and abundance) is
// written twice under one label; vsearch --uchime_ref then writes a line
// for each. Such lines take the label's records in turn, and only a line
// past them is a record called twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.h"
#include "truth/truth_table.h"
#include "truth/truth_test_support.h"

namespace {

using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;
using testing_support::WriteFile;

std::string Line(const std::string &query, char verdict) {
  return "0.0000\t" + query + "\t*\t*\t*\t*\t*\t*\t*\t*\t0\t0\t0\t0\t0\t0\t*\t" +
         std::string(1, verdict) + "\n";
}

TEST(ScoreSameLabel, TwinAcceptedChimerasTakeTheirRowsInTurn) {
  using truth_test::ChimeraRow;
  using truth_test::SpeciesRow;
  const std::string twin = "AAAAAAAAAATTTTTTTTTT";
  std::vector<truth::TruthRow> rows = {
      SpeciesRow(0, "sp0", "AAAAAAAAAACCCCCCCCCC", "sp0/ab=9/name=a"),
      SpeciesRow(1, "sp1", "GGGGGGGGGGTTTTTTTTTT", "sp1/ab=8/name=b"),
      ChimeraRow(0, {"sp0", "sp1"}, {10}, 92.0, twin, "ch3/ab=0.5/N=2"),
      ChimeraRow(1, {"sp0", "sp1"}, {10}, 92.0, twin, "ch3/ab=0.5/N=2"),
      ChimeraRow(2, {"sp1", "sp0"}, {10}, 94.0, "GGGGGGGGGGCCCCCCCCCC",
                 "ch4/ab=0.2/N=2")};
  for (size_t i = 2; i < rows.size(); ++i) rows[i].file = "accout";
  const std::string dir = testing_support::MakeTempDir();
  truth::WriteTruthTable(dir + "/truth.tsv", rows);
  WriteFile(dir + "/two.tsv", Line("ch3/ab=0.5/N=2", 'Y') +
                                  Line("ch3/ab=0.5/N=2", 'Y') +
                                  Line("ch4/ab=0.2/N=2", 'N'));
  WriteFile(dir + "/three.tsv", Line("ch3/ab=0.5/N=2", 'Y') +
                                    Line("ch3/ab=0.5/N=2", 'Y') +
                                    Line("ch3/ab=0.5/N=2", 'Y'));

  RunResult run = RunMivra({"--score", "two.tsv", "--truth", "truth.tsv",
                            "--scoreout", "score.tsv"},
                           dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // The twins are one sequence, flagged; chimera 4 kept.
  truth_test::Counts all;
  all.tp = 1;
  all.fn = 1;
  const std::string table = ReadFile(dir + "/score.tsv");
  EXPECT_NE(table.find("\n" + truth_test::ScoreLine("all", "all", all)),
            std::string::npos)
      << table;

  run = RunMivra({"--score", "three.tsv", "--truth", "truth.tsv"}, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("line 2 and line 3 of three.tsv are the same truth "
                         "record accout:1; a record may be called only once"),
            std::string::npos)
      << run.err;
}

}  // namespace
