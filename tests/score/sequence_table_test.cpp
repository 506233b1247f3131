// DADA2's sequence table as calls: the ways R writes the matrix (tabs or
// commas, quoted or not, with or without a corner field, samples or
// sequences in rows) all give the same calls, one per sequence and sample
// with a count; and the tables that cannot be read are refused naming the
// place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score/calls.h"
#include "support/test_files.h"
#include "truth/truth_test_support.h"

namespace {

using score::CallsFile;
using score::CallsShape;
using truth_test::FatalEnding;

// Both sequences are 22 letters and start differently (ACGT, TTGC), so the four letters kept by
// Cells tell them apart.
const std::string kA = "ACGTACGTACGTACGTACGTAC";  // 22 letters
const std::string kB = "TTGCATTGCATTGCATTGCATT";

// "<label> <letters>" of every call.
std::vector<std::string> Cells(const CallsFile &file) {
  std::vector<std::string> cells;
  for (const score::Call &call : file.calls)
    cells.push_back(call.label + " " + call.sequence.substr(0, 4) + " " +
                    std::to_string(call.position));
  return cells;
}

TEST(SequenceTable, EveryWayRWritesItGivesTheSameCalls) {
  const std::string dir = testing_support::MakeTempDir();
  // A zero count makes no call: gut holds 0 of the second sequence, so four cells give three
  // calls, and the all-zero 25-G row in the last case gives none.
  const std::vector<std::string> expected = {"seq1;sample=gut ACGT 1",
                                             "seq1;sample=soil ACGT 1",
                                             "seq2;sample=soil TTGC 2"};
  const struct {
    const char *name;
    std::string text;
  } cases[] = {
      {"write.table, samples in rows",
       "\"" + kA + "\"\t\"" + kB + "\"\n\"gut\"\t12\t0\n\"soil\"\t3\t40\n"},
      {"write.csv", "\"\",\"" + kA + "\",\"" + kB + "\"\n\"gut\",12,0\n\"soil\",3,40\n"},
      {"transposed, quote = FALSE, col.names = NA",
       "\tgut\tsoil\n" + kA + "\t12\t3\n" + kB + "\t0\t40\n"},
      {"Windows line ends, lower case",
       "\tgut\tsoil\r\n" + std::string("acgtacgtacgtacgtacgtac") + "\t12\t3\r\n" + kB +
           "\t0\t40\r\n"},
      {"a sequence in no sample", "\tgut\tsoil\n" + kA + "\t12\t3\n" + kB + "\t0\t40\n" +
                                      std::string(25, 'G') + "\t0\t0\n"},
  };
  for (const auto &c : cases) {
    // The same path is rewritten for each case.
    testing_support::WriteFile(dir + "/t", c.text);
    const CallsFile file = score::ReadCalls(dir + "/t");
    EXPECT_EQ(file.shape, CallsShape::kSequenceTable) << c.name;
    std::vector<std::string> cells = Cells(file);
    for (std::string &cell : cells)
      if (cell.find(" acgt ") != std::string::npos) cell.replace(cell.find(" acgt "), 6, " ACGT ");
    EXPECT_EQ(cells, expected) << c.name;
    // Every layout reports the same two samples.
    EXPECT_EQ(file.table_samples, 2u) << c.name;
  }
}

TEST(SequenceTable, OtherFilesAreNotTakenForOne) {
  const std::string dir = testing_support::MakeTempDir();
  // Sample names of nucleotide letters, but shorter than any amplicon.
  testing_support::WriteFile(dir + "/t", "\tACGT\tGATTACA\nx\t1\t2\n");
  // The file is not taken for a sequence table but falls through to the unrecognised-file error,
  // exiting with status 1.
  EXPECT_EXIT(score::ReadCalls(dir + "/t"), ::testing::ExitedWithCode(1),
              "is neither a vsearch --uchimeout table");
}

TEST(SequenceTableDeath, RefusedNamingThePlace) {
  const std::string dir = testing_support::MakeTempDir();
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"\t" + kA + "\t" + kB + "\ngut\t12\tmany\n",
       "Sequence table " + dir + "/t, line 2, column 3: 'many' is not a count"},
      {"\t" + kA + "\t" + kB + "\ngut\t12\t-1\n",
       "Sequence table " + dir + "/t, line 2, column 3: '-1' is not a count"},
      {"\t" + kA + "\t" + kB + "\ngut\t12\t1\nsoil\t1\n",
       "Sequence table " + dir + "/t, line 3: 2 fields, not 3 (a name and a count for each column)"},
      {"\t" + kA + "\t" + kB + "\ngut\t12\t1\ngut\t1\t1\n",
       "Sequence table " + dir + "/t names sample 'gut' twice"},
      {"\t" + kA + "\t" + kB + "\n", "Sequence table " + dir + "/t has a header and no rows"},
  };
  for (const auto &c : cases) {
    testing_support::WriteFile(dir + "/t", c.text);
    // EXPECT_EXIT runs the read in a child process, so each refusal ends only that child.
    EXPECT_EXIT(score::ReadCalls(dir + "/t"), ::testing::ExitedWithCode(1),
                FatalEnding(c.message))
        << c.message;
  }
}

}  // namespace
