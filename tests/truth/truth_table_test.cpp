// The truth table: what the writer puts in each column, that the reader gives
// back exactly what was written, and that the reader refuses, with a message
// naming the file, line and column, anything the writer would not write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "truth/truth_table.h"
#include "truth_test_support.h"
#include "support/test_files.h"

namespace {

using truth::TruthRow;
using truth_test::ChimeraRow;
using truth_test::FatalEnding;
using truth_test::SpeciesRow;

// Tables written before sim_abundance was added end at label; those written
// before the skew columns, at sim_abundance. Both are still read; every
// table written now has the skew columns after them.
const std::string kOldHeader =
    "key\tfile\tindex\tkind\titeration\tabundance\tlength\tsegments\tsegs\t"
    "parents\tbreakpoints\ttop\ttop_identity\tparent_identity\treads\tderep\t"
    "sequence\tlabel\n";
// The header of tables with sim_abundance but no skew columns: the 18 names of kOldHeader with its
// newline cut off, plus one more, so 19 columns in all.
const std::string kSimHeader =
    kOldHeader.substr(0, kOldHeader.size() - 1) + "\tsim_abundance\n";
// Four more names after sim_abundance give 23 columns, the count that the "a row has 23" messages
// below expect of a current table.
const std::string kHeader = kSimHeader.substr(0, kSimHeader.size() - 1) +
                            "\tparent_abundance\tchimera_abundance\tskew\tmade_from\n";

// One of each kind of row: a species, a chimera of three segments that got
// reads, an accepted chimera, and a species whose label holds a tab.
std::vector<TruthRow> SampleRows() {
  // The tab-free species of the four rows; its sim_abundance is set to "1000" below, and the other
  // columns come from SpeciesRow.
  TruthRow species = SpeciesRow(0, "sp3", "ACGTACGT", "sp3/ab=10/name=E coli");
  // Two breakpoints, 4 and 7, make three segments from two parents; the label also lists the
  // segments, as a simulated one would.
  TruthRow chimera = ChimeraRow(1, {"sp10", "sp9"}, {4, 7}, 99.1,
                                "ACGTTTGCAA", "ch0/ab=1.5/sp10:0-3/sp9:4-6");
  // A chimera that was read: iteration, reads and a derep label are all set, and its abundances
  // are read counts, whole numbers with 17 as its own.
  chimera.iteration = 2;
  chimera.reads = 17;
  chimera.derep = chimera.label;
  chimera.parent_abundance = {{"sp10", 4000}, {"sp9", 51}};
  chimera.chimera_abundance = 17;
  // Kept as text, so the round trip below must give back exactly these digits rather than a
  // reformatted number.
  chimera.sim_abundance = "1.52587891e-05";
  species.sim_abundance = "1000";
  // An accepted chimera keeps no reads, so its abundances are simulated values; the very small and
  // very large ones check that the exponent form survives writing and reading.
  TruthRow accepted = ChimeraRow(0, {"sp1", "sp2"}, {3}, 85.2, "GGGCCC",
                                 "ch4/ab=2/sp1:0-2/sp2:3-5");
  accepted.file = "accout";
  accepted.parent_abundance = {{"sp1", 1e-8}, {"sp2", 125.0}};
  accepted.chimera_abundance = 3.3e-12;
  // The writer turns this tab into a space, as the reading tests reflect by changing the label
  // before they compare.
  TruthRow tabbed = SpeciesRow(2, "sp4", "TTTT", "sp4/ab=1/name=a\tb");
  tabbed.reads = 0;
  // A species may carry made_from; a chimera row may not, as the MadeFromOnAChimera case checks.
  tabbed.made_from = "variant:sp3:2";
  return {species, chimera, accepted, tabbed};
}

TEST(TruthTable, ChimeraRowHasEveryColumnInItsPlace) {
  TruthRow row = ChimeraRow(17, {"sp10", "sp9"}, {2}, 99.1234, "ACGT",
                            "ch3/ab=1.5/N=2/top=sp10:99.1");
  // 89.2 has to come out as 89.200: every identity is written with three decimals.
  row.parent_identity = {{"sp10", 99.123}, {"sp9", 89.2}};
  row.iteration = 3;
  EXPECT_EQ(truth::FormatTruthRow(row),
            "output:17\toutput\t17\tchimera\t3\t1.5\t4\t2\t"
            "sp10:0-1/sp9:2-3\tsp10,sp9\t2\tsp10\t99.123\t"
            "sp10:99.123,sp9:89.200\tNA\tNA\tACGT\t"
            "ch3/ab=1.5/N=2/top=sp10:99.1\tNA\tNA\tNA\tNA\tNA\n");
  TruthRow species = SpeciesRow(0, "sp3", "AC", "sp3 x");
  species.sim_abundance = "83";
  EXPECT_EQ(truth::FormatTruthRow(species),
            "output:0\toutput\t0\tspecies\tNA\t10\t2\t1\tsp3:0-1\tsp3\tNA\t"
            "sp3\t100.000\tsp3:100.000\tNA\tNA\tAC\tsp3 x\t83\tNA\tNA\tNA\tNA\n");
  // Abundances as simulated (floats, fewest digits that read back) or, on a
  // row with reads, as reads; the skew the least parent over the chimera.
  row.parent_abundance = {{"sp10", truth::AbundanceAsWritten(1000.0f)},
                          {"sp9", truth::AbundanceAsWritten(0.002f)}};
  // 1.0e-8f must come back as exactly 1e-8, which the next line checks: the float's shortest
  // round-trip digits, not its widened double value.
  row.chimera_abundance = truth::AbundanceAsWritten(1.0e-8f);
  EXPECT_EQ(*row.chimera_abundance, 1e-8);
  // The float nearest a third needs eight digits to read back, so the written value is 0.33333334
  // rather than a longer double expansion.
  EXPECT_EQ(truth::AbundanceAsWritten(float(1.0 / 3)), 0.33333334);
  // The skew takes the least parent: 0.002 over 1e-08 gives 200000, where the larger parent would
  // have given 1e11.
  EXPECT_NE(truth::FormatTruthRow(row).find(
                "\tsp10:1000,sp9:0.002\t1e-08\t200000.0000\tNA\n"),
            std::string::npos)
      << truth::FormatTruthRow(row);
  // With reads set, abundances count reads; 4294967296 is one past the largest 32-bit unsigned
  // value and must still print in full. The skew is the least parent over the chimera: 30 / 12 =
  // 2.5000.
  row.reads = 12;
  row.parent_abundance = {{"sp10", 4294967296.0}, {"sp9", 30}};
  row.chimera_abundance = 12;
  EXPECT_NE(truth::FormatTruthRow(row).find("\tsp10:4294967296,sp9:30\t12\t2.5000\tNA\n"),
            std::string::npos)
      << truth::FormatTruthRow(row);
  // A chimera with no read has abundance 0, and the skew is NA rather than a division by zero.
  row.reads = 0;
  row.chimera_abundance = 0;
  EXPECT_NE(truth::FormatTruthRow(row).find("\t0\tNA\tNA\n"), std::string::npos)
      << "no read, no skew";
}

TEST(TruthTable, ReadGivesBackWhatWasWritten) {
  const std::string path = testing_support::MakeTempDir() + "/truth.tsv";
  std::vector<TruthRow> rows = SampleRows();
  // The table written to disk must begin with the 23-column header, which is checked byte for
  // byte.
  truth::WriteTruthTable(path, rows);
  const std::string text = testing_support::ReadFile(path);
  EXPECT_EQ(text.substr(0, kHeader.size()), kHeader);

  // Apart from the tab, every field of every row must survive the write and the read unchanged.
  rows[3].label = "sp4/ab=1/name=a b";  // the one change: tab to space
  EXPECT_EQ(truth::ReadTruthTable(path), rows);
  // Formatting the rows that were read back must rebuild the file's exact bytes, header included.
  std::string again = truth::TruthHeaderLine();
  for (const TruthRow &row : truth::ReadTruthTable(path))
    again += truth::FormatTruthRow(row);
  EXPECT_EQ(again, text);
}

TEST(TruthTable, LettersAreUpperCaseAndMayBeLeftOut) {
  std::vector<TruthRow> rows = SampleRows();
  std::string text = kHeader;
  for (const TruthRow &row : rows) text += truth::FormatTruthRow(row);
  // Lower-case letters in the sequence column parse to the same rows as upper-case ones.
  std::string lower = text;
  const size_t at = lower.find("ACGTACGT");
  lower.replace(at, 8, "acgtACgt");
  EXPECT_EQ(truth::ParseTruthTable(lower, "t.tsv"),
            truth::ParseTruthTable(text, "t.tsv"));

  // kSkip drops the letters but keeps the length column, so each row's sequence is empty while its
  // length is the same as before.
  const std::vector<TruthRow> skipped =
      truth::ParseTruthTable(text, "t.tsv", truth::TruthLetters::kSkip);
  ASSERT_EQ(skipped.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(skipped[i].sequence, "");
    EXPECT_EQ(skipped[i].length, rows[i].length);
  }
  // Even when the letters are skipped, the length is checked against them: seven letters under a
  // length of 8 is refused.
  lower.replace(at, 8, "ACGTACG");
  EXPECT_EXIT(truth::ParseTruthTable(lower, "t.tsv", truth::TruthLetters::kSkip),
              ::testing::ExitedWithCode(1),
              FatalEnding("Truth table t.tsv, line 2, column length: '8' is "
                          "not the length of the row's sequence"));
}

// The last `count` columns of a written line left out.
std::string WithoutLastColumns(std::string line, int count) {
  // Each rfind cuts from the last tab to the end, the final newline included the first time, so
  // the newline is added back once at the end.
  for (int column = 0; column < count; ++column) line.erase(line.rfind('\t'));
  return line + "\n";
}

// A table written before sim_abundance reads as it always did: its rows
// without the column (nor the skew columns after it), the other columns
// where they were.
TEST(TruthTable, TableWithoutSimAbundanceStillReads) {
  // Cutting five columns, from sim_abundance to made_from, leaves the 18 that kOldHeader names.
  std::string old_text = kOldHeader;
  std::vector<TruthRow> rows = SampleRows();
  rows[3].label = "sp4/ab=1/name=a b";  // as the writer turns its tab
  // The fields an old table cannot hold are cleared, so the parsed rows compare equal to the old
  // rows.
  for (TruthRow &row : rows) {
    old_text += WithoutLastColumns(truth::FormatTruthRow(row), 5);
    row.sim_abundance.reset();
    row.parent_abundance.clear();
    row.chimera_abundance.reset();
    row.made_from.clear();
  }
  EXPECT_EQ(truth::ParseTruthTable(old_text, "t.tsv"), rows);
  // A full 23-column row under the 18-column old header is refused: the message gives the row's
  // count, then the count the header implies.
  EXPECT_EXIT(truth::ParseTruthTable(kOldHeader + truth::FormatTruthRow(rows[0]),
                                     "t.tsv"),
              ::testing::ExitedWithCode(1),
              FatalEnding("Truth table t.tsv, line 2: 23 columns, a row has 18"));
}

// As a spreadsheet saves a table again: Windows line ends, a byte order mark.
TEST(TruthTable, WindowsLineEndsAndByteOrderMarkReadTheSame) {
  std::string text = kHeader;
  for (const TruthRow &row : SampleRows()) text += truth::FormatTruthRow(row);
  std::string crlf;
  // Every \n becomes \r\n, including the header's and the last line's.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::vector<TruthRow> plain = truth::ParseTruthTable(text, "t.tsv");
  EXPECT_EQ(truth::ParseTruthTable(crlf, "t.tsv"), plain);
  // The UTF-8 byte order mark in front of the first line must be ignored, just like the \r before
  // each \n.
  EXPECT_EQ(truth::ParseTruthTable("\xEF\xBB\xBF" + crlf, "t.tsv"), plain);
}

struct BadCase {
  const char *name;
  std::string text;
  std::string message;
};

// Lets gtest show a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const BadCase &c, std::ostream *os) { *os << c.name; }

// The columns of a good chimera row (2 segments), to be spoiled one at a time.
std::vector<std::string> GoodColumns() {
  // Reads are NA here, so the abundances are simulated values and need not be whole; the skew
  // 2.5000 is the least parent, 5, over the chimera's 2.
  return {"output:1", "output", "1",     "chimera", "0",      "2",
          "4",        "2",      "s1:0-1/s2:2-3",    "s1,s2",  "2",
          "s1",       "91.500", "s1:91.500,s2:80.000", "NA",  "NA",
          "ACGT",     "ch1/ab=2", "0.5", "s1:30,s2:5", "2", "2.5000", "NA"};
}

// Columns by position: 0 key, 2 index, 6 length, 10 breakpoints, 12 top_identity, 14 reads, 17
// label, 18 sim_abundance, 19 parent_abundance, 21 skew, 22 made_from.
std::string RowWith(size_t column, const std::string &value) {
  std::vector<std::string> columns = GoodColumns();
  columns[column] = value;
  std::string line;
  for (size_t i = 0; i < columns.size(); ++i)
    line += (i == 0 ? "" : "\t") + columns[i];
  return line + "\n";
}

std::string ColumnMessage(const char *column, const std::string &value,
                          const std::string &expected) {
  return std::string("Truth table t.tsv, line 2, column ") + column + ": '" +
         value + "' is not " + expected;
}

class TruthTableRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(TruthTableRefuses, WithAMessageNamingWhere) {
  EXPECT_EXIT(truth::ParseTruthTable(GetParam().text, "t.tsv"),
              ::testing::ExitedWithCode(1), FatalEnding(GetParam().message));
}

// The single message for any first line that is not a known header, whether the file is empty,
// another kind of table, or a header with names missing.
const std::string kNotOurs =
    "t.tsv is not a truth table written by mivra --truthout (its first line "
    "is not the truth table header)";

// HeaderWithoutLabel drops the seven characters of "\tlabel\n"; HeaderWithoutMadeFrom drops the
// eleven of "\tmade_from\n"; each leaves a header of no known length.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, TruthTableRefuses,
    ::testing::Values(
        BadCase{"Empty", "", kNotOurs},
        BadCase{"CallsTableInstead",
                "0.0000\tsp0;size=9\t*\t*\t*\t*\t*\t*\t*\t*\t0\t0\t0\t0\t0\t0\t*\tN\n",
                kNotOurs},
        BadCase{"HeaderWithoutLabel",
                kOldHeader.substr(0, kOldHeader.size() - 7) + "\n", kNotOurs},
        BadCase{"HeaderWithoutMadeFrom",
                kHeader.substr(0, kHeader.size() - 11) + "\n", kNotOurs},
        BadCase{"ShortRowOnLine3",
                kHeader + RowWith(1, "output") + "output:2\toutput\t2\n",
                "Truth table t.tsv, line 3: 3 columns, a row has 23"},
        BadCase{"TabInLabel", kHeader + RowWith(17, "a\tb"),
                "Truth table t.tsv, line 2: 24 columns, a row has 23"},
        BadCase{"SimAbundanceNegative", kHeader + RowWith(18, "-1"),
                ColumnMessage("sim_abundance", "-1",
                              "NA or a number of 0 or more")},
        BadCase{"SimAbundanceInfinite", kHeader + RowWith(18, "1e999"),
                ColumnMessage("sim_abundance", "1e999",
                              "NA or a number of 0 or more")},
        BadCase{"SimAbundanceNotANumber", kHeader + RowWith(18, "2.5x"),
                ColumnMessage("sim_abundance", "2.5x",
                              "NA or a number of 0 or more")},
        BadCase{"IndexNotANumber", kHeader + RowWith(2, "1x"),
                ColumnMessage("index", "1x", "a whole number")},
        BadCase{"IndexTooLarge", kHeader + RowWith(2, "4294967296"),
                ColumnMessage("index", "4294967296", "a whole number")},
        BadCase{"KeyOfAnotherRow", kHeader + RowWith(0, "output:2"),
                ColumnMessage("key", "output:2", "<file>:<index> of its row")},
        BadCase{"UnknownFile", kHeader + RowWith(1, "input"),
                ColumnMessage("file", "input", "output or accout")},
        BadCase{"UnknownKind", kHeader + RowWith(3, "Chimera"),
                ColumnMessage("kind", "Chimera", "species or chimera")},
        BadCase{"ChimeraWithoutIteration", kHeader + RowWith(4, "NA"),
                ColumnMessage("iteration", "NA",
                              "a whole number (the row is a chimera)")},
        BadCase{"BreakpointsDoNotFitSegments", kHeader + RowWith(10, "1,2"),
                ColumnMessage("breakpoints", "1,2",
                              "one position per segment after the first")},
        BadCase{"IdentityWithOneDecimal", kHeader + RowWith(12, "91.5"),
                ColumnMessage("top_identity", "91.5",
                              "a percentage with three decimals")},
        BadCase{"IdentityAbove100", kHeader + RowWith(12, "100.001"),
                ColumnMessage("top_identity", "100.001",
                              "a percentage with three decimals")},
        BadCase{"ParentIdentityWithoutColon",
                kHeader + RowWith(13, "s1=91.500"),
                ColumnMessage("parent_identity", "s1=91.500",
                              "a list of species:percent")},
        BadCase{"NegativeReads", kHeader + RowWith(14, "-3"),
                ColumnMessage("reads", "-3", "NA or a whole number")},
        BadCase{"LengthOfAnotherSequence", kHeader + RowWith(6, "5"),
                ColumnMessage("length", "5",
                              "the length of the row's sequence")},
        BadCase{"ParentAbundanceWithoutSpecies", kHeader + RowWith(19, "30,5"),
                ColumnMessage("parent_abundance", "30,5",
                              "NA or a list of species:abundance")},
        BadCase{"ReadsThatAreNotWhole",
                kHeader + RowWith(14, "5").substr(0, RowWith(14, "5").find("s1:30")) +
                    "s1:30.5,s2:5\t5\t6.0000\tNA\n",
                ColumnMessage("parent_abundance", "s1:30.5,s2:5",
                              "NA or a list of species:reads")},
        BadCase{"SkewOfOtherAbundances", kHeader + RowWith(21, "3.0000"),
                ColumnMessage("skew", "3.0000",
                              "the skew its abundances give (2.5000)")},
        BadCase{"MadeFromOnAChimera", kHeader + RowWith(22, "fake:s1:0-1+s2:2-3"),
                ColumnMessage("made_from", "fake:s1:0-1+s2:2-3",
                              "NA (the row is a chimera)")},
        BadCase{"SampleColumnWithoutSampleHeader",
                kHeader + RowWith(22, "NA\tgut"),
                "Truth table t.tsv, line 2: 24 columns, a row has 23"}),
    [](const ::testing::TestParamInfo<BadCase> &info) {
      // Names each instantiated case after BadCase::name, so a failure says which spoilt column it
      // was.
      return std::string(info.param.name);
    });

// A species row's chimera columns must stay NA, and a filled one is refused naming its column.
TEST(TruthTable, SpeciesRowsMustLeaveChimeraColumnsEmpty) {
  const std::string line =
      truth::FormatTruthRow(SpeciesRow(0, "sp3", "AC", "sp3"));
  std::string with_iteration = line;
  // The first "\tNA\t" in a species line is its iteration column, right after the kind.
  with_iteration.replace(with_iteration.find("\tNA\t"), 4, "\t0\t");
  EXPECT_EXIT(truth::ParseTruthTable(kHeader + with_iteration, "t.tsv"),
              ::testing::ExitedWithCode(1),
              FatalEnding("Truth table t.tsv, line 2, column iteration: '0' "
                          "is not NA (the row is a species)"));
}

// A species has no skew columns to fill.
TEST(TruthTable, SpeciesRowsHaveNoAbundancesOfParents) {
  // The last 12 characters are the four NA columns and the newline; replacing 11 of them fills
  // parent_abundance and keeps the newline.
  std::string line = truth::FormatTruthRow(SpeciesRow(0, "sp3", "AC", "sp3"));
  line.replace(line.size() - 12, 11, "sp3:5\tNA\tNA\tNA");
  EXPECT_EXIT(truth::ParseTruthTable(kHeader + line, "t.tsv"),
              ::testing::ExitedWithCode(1),
              FatalEnding("Truth table t.tsv, line 2, column parent_abundance: "
                          "'sp3:5' is not NA (the row is a species)"));
}

// A table of a --samples run has the sample last; a table written before
// the skew columns reads with none, and scores as before.
TEST(TruthTable, SampleColumnAndTablesOfBefore) {
  std::vector<TruthRow> rows = SampleRows();
  for (TruthRow &row : rows) row.sample = "gut";
  rows[3].sample = "S-2";
  // A samples header is the 23 names plus a final sample column, and the parser finds the sample
  // from the header alone, with no flag needed.
  std::string text = truth::TruthHeaderLine(truth::TruthSamples::kColumn);
  EXPECT_EQ(text, kHeader.substr(0, kHeader.size() - 1) + "\tsample\n");
  for (const TruthRow &row : rows)
    text += truth::FormatTruthRow(row, truth::TruthSamples::kColumn);
  rows[3].label = "sp4/ab=1/name=a b";
  EXPECT_EQ(truth::ParseTruthTable(text, "t.tsv"), rows);

  // Dropping the last four columns leaves the 19 of kSimHeader, a table that predates the skew
  // columns.
  std::string old = kSimHeader;
  for (const TruthRow &row : SampleRows())
    old += WithoutLastColumns(truth::FormatTruthRow(row), 4);
  const std::vector<TruthRow> read = truth::ParseTruthTable(old, "old.tsv");
  ASSERT_EQ(read.size(), 4u);
  // Absent skew columns read as empty values, while reads and sim_abundance keep what was written.
  EXPECT_TRUE(read[1].parent_abundance.empty());
  EXPECT_FALSE(read[1].chimera_abundance);
  EXPECT_EQ(read[1].reads, 17u);
  EXPECT_EQ(read[1].sim_abundance, "1.52587891e-05");
  EXPECT_EQ(read[3].made_from, "");
}

}  // namespace
