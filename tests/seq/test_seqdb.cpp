// SeqDB: loading, appending and growth, queries, the alphabet guess, the
// FASTA writers and the log table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "seq/seqdb.h"
#include "seq/sfasta.h"
#include "seq_test_support.h"
#include "support/test_files.h"
#include "util/options.h"

using seq_test::FastaRecord;
using seq_test::FatalPattern;
using seq_test::ReferenceRead;
using seq_test::ReferenceRules;
using seq_test::StderrCapture;
using testing_support::DataPath;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

// Fixture for the SeqDB tests. Every test starts from the quiet option set, the SFasta buffer size
// set back to 0 and a new temporary directory, so a setting or file from an earlier test cannot
// leak into the next.
class SeqDBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ParseOptionsForTest({"mivra", "--quiet"});
    SetSFastaBufferSizeForTest(0);
    dir_ = MakeTempDir();
  }
  // Joins a file name onto this test's own directory, so tests never write over each other's
  // files.
  std::string Path(const std::string &name) const { return dir_ + "/" + name; }

  std::string dir_;
};

// Copies each record's label and letters out by index. The letters are taken as pointer plus
// length, so the copy does not depend on a terminator after them.
std::vector<FastaRecord> Records(const SeqDB &db) {
  std::vector<FastaRecord> records;
  for (unsigned i = 0; i < db.GetSeqCount(); ++i)
    records.push_back(
        {db.GetLabel(i), std::string(db.GetSeq(i), db.GetSeqLength(i))});
  return records;
}

// ASSERT stops at the first mismatch, and the message gives the record's index.
void ExpectRecords(const std::vector<FastaRecord> &expected, const SeqDB &db) {
  const std::vector<FastaRecord> got = Records(db);
  ASSERT_EQ(expected.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(expected[i].label, got[i].label) << "record " << i;
    ASSERT_EQ(expected[i].seq, got[i].seq) << "record " << i;
  }
}

// Everything a stream received, read back from its temporary file.
std::string StreamText(FILE *f) {
  // Flushes what was written and rewinds, so fgetc reads from the stream's first byte.
  fflush(f);
  rewind(f);
  std::string text;
  // `c` is an int so that EOF stays distinct from any byte value.
  for (int c; (c = fgetc(f)) != EOF;) text += (char)c;
  return text;
}

TEST_F(SeqDBTest, GoldFileLoadsAsTheReaderRulesSay) {
  ParseOptionsForTest({"mivra"});  // progress on, to see the count line
  const std::string path = DataPath("gold16s-first-half.fa");
  SeqDB db;
  StderrCapture err;
  db.FromFasta(path, false, seq_test::RunReadOptions());
  const std::string progress = err.Text();
  // Every loaded record must match what the reference reader makes of the same file text.
  ExpectRecords(ReferenceRead(ReadFile(path), ReferenceRules()), db);
  EXPECT_EQ(2600u, db.GetSeqCount());
  EXPECT_TRUE(db.GetIsNucleoSet());
  EXPECT_TRUE(db.GetIsNucleo());
  EXPECT_NE(std::string::npos, progress.find("Reading")) << progress;
  EXPECT_NE(std::string::npos, progress.find(" 2600 sequences")) << progress;
}

// A true second argument keeps '-' and '.'. A false one drops them, so the 12 bytes "AC-GT.acgtAC"
// become the 10 letters "ACGTacgtAC". In both loads the tab in the label becomes a space.
TEST_F(SeqDBTest, LoadingKeepsGapsOnlyWhenAllowed) {
  const std::string path = Path("gaps.fa");
  WriteFile(path, ">a\tb\nAC-GT.acgtAC\n>c\nGGGGGGGGGG\n");
  SeqDB db;
  StderrCapture err;  // the once-per-run gap warning, if still due
  db.FromFasta(path, true, seq_test::RunReadOptions());
  ExpectRecords({{"a b", "AC-GT.acgtAC"}, {"c", "GGGGGGGGGG"}}, db);
  db.FromFasta(path, false, seq_test::RunReadOptions());  // replaces the contents
  ExpectRecords({{"a b", "ACGTacgtAC"}, {"c", "GGGGGGGGGG"}}, db);
}

// A file with no records still leaves the alphabet decided, as nucleotide.
TEST_F(SeqDBTest, EmptyFileGivesEmptyNucleotideTable) {
  const std::string path = Path("empty.fa");
  WriteFile(path, "");
  SeqDB db;
  db.FromFasta(path, false, seq_test::RunReadOptions());
  EXPECT_EQ(0u, db.GetSeqCount());
  EXPECT_TRUE(db.GetIsNucleoSet());
  EXPECT_TRUE(db.GetIsNucleo());
}

// Each case gives a length and the letter lines it must produce. For example, 161 letters give
// lines of 80, 80 and 1, and 0 letters give only the header. The free SeqToFasta and
// SeqDB::SeqToFasta must both produce this text.
TEST_F(SeqDBTest, WriterLayoutIsEightyLettersPerLine) {
  struct Case {
    unsigned length;
    std::vector<unsigned> line_lengths;
  };
  const Case cases[] = {
      {0, {}}, {1, {1}}, {80, {80}}, {81, {80, 1}}, {160, {80, 80}},
      {161, {80, 80, 1}},
  };
  for (const Case &c : cases) {
    std::string letters;
    // Letters cycle through 9 characters, so a letter that is dropped or moved shows up in the
    // text.
    for (unsigned i = 0; i < c.length; ++i) letters += "ACGTacgtN"[i % 9];
    std::string expected = ">rec 1\n";
    unsigned at = 0;
    for (unsigned n : c.line_lengths) {
      expected += letters.substr(at, n) + "\n";
      at += n;
    }
    // tmpfile gives a stream that can be both written and read back, which is what StreamText
    // needs.
    FILE *f = tmpfile();
    SeqToFasta(f, "rec 1", letters.data(), c.length);
    EXPECT_EQ(expected, StreamText(f)) << "length " << c.length;
    fclose(f);

    SeqDB db;
    db.AddSeq("rec 1", letters.data(), c.length);
    f = tmpfile();
    db.SeqToFasta(f, 0);
    EXPECT_EQ(expected, StreamText(f)) << "length " << c.length;
    fclose(f);
  }
}

TEST_F(SeqDBTest, ToFastaWritesAFileThatReadsBackTheSame) {
  // --minlen 0 keeps the empty record added below, so the reload must return it too.
  ParseOptionsForTest({"mivra", "--quiet", "--minlen", "0"});
  SeqDB db;
  db.FromFasta(DataPath("species-1000-mixedcase.fa"), false,
               seq_test::RunReadOptions());
  db.AddSeq("empty", "", 0);
  const std::string out = Path("out.fa");
  db.ToFasta(out);
  SeqDB again;
  again.FromFasta(out, false, seq_test::RunReadOptions());
  ExpectRecords(Records(db), again);
  // Every line is a header or at most 80 letters; no blank lines.
  const std::string text = ReadFile(out);
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // Every line, the last one included, must end with '\n'.
    ASSERT_NE(std::string::npos, end);
    const size_t len = end - start;
    // Any non-header line must hold 1 to 80 letters. This also means the empty record writes no
    // letter line at all.
    if (text[start] != '>') {
      EXPECT_GE(len, 1u);
      EXPECT_LE(len, 80u);
    }
    start = end + 1;
  }
}

// AddSeq returns the new record's index. Capacity grows in steps of 10000: the record at index
// 10000 takes it from 10000 to 20000, and the one at index 20000 takes it to 30000.
TEST_F(SeqDBTest, GrowthKeepsEveryIndex) {
  SeqDB db;
  EXPECT_EQ(0u, db.GetSize());
  const unsigned kRecords = 20001;
  auto label_of = [](unsigned i) { return "s" + std::to_string(i); };
  // A run of i % 7 copies of one base. For example, i=9 gives "CC", since 9 % 7 = 2 and "ACGT"[9 %
  // 4] is 'C'. Lengths 0 to 6 appear, the empty one included.
  auto seq_of = [](unsigned i) { return std::string(i % 7, "ACGT"[i % 4]); };
  for (unsigned i = 0; i < kRecords; ++i) {
    const std::string seq = seq_of(i);
    EXPECT_EQ(i, db.AddSeq(label_of(i).c_str(), seq.data(), seq.size()));
    if (i == 9999) {
      EXPECT_EQ(10000u, db.GetSize());
    } else if (i == 10000) {
      EXPECT_EQ(20000u, db.GetSize());
    }
  }
  EXPECT_EQ(30000u, db.GetSize());
  ASSERT_EQ(kRecords, db.GetSeqCount());
  // After both growth steps, every earlier label and sequence must still read back unchanged.
  for (unsigned i = 0; i < kRecords; ++i) {
    ASSERT_STREQ(label_of(i).c_str(), db.GetLabel(i));
    ASSERT_EQ(seq_of(i), std::string(db.GetSeq(i), db.GetSeqLength(i)));
  }
}

// The table counts as aligned only while every length equals the first one. After "c" (3 letters),
// adding another 4-letter record does not restore it.
TEST_F(SeqDBTest, AlignedWhileAllLengthsMatchTheFirst) {
  SeqDB db;
  db.AddSeq("a", "ACGT", 4);
  EXPECT_TRUE(db.GetAligned());
  db.AddSeq("b", "TTTT", 4);
  EXPECT_TRUE(db.GetAligned());
  db.AddSeq("c", "TTT", 3);
  EXPECT_FALSE(db.GetAligned());
  db.AddSeq("d", "GGGG", 4);  // once lost, stays lost
  EXPECT_FALSE(db.GetAligned());
}

// Letters are 2 + 7 + 0 = 9. The longest label is "long label" at 10 characters. The empty label
// and the empty sequence are both counted.
TEST_F(SeqDBTest, CountsAndMaxima) {
  SeqDB db;
  EXPECT_EQ(0u, db.GetLetterCount());
  EXPECT_EQ(0u, db.GetMaxSeqLength());
  EXPECT_EQ(0u, db.GetMaxLabelLength());
  db.AddSeq("long label", "AC", 2);
  db.AddSeq("", "ACGTACG", 7);
  db.AddSeq("x", "", 0);
  EXPECT_EQ(9u, db.GetLetterCount());
  EXPECT_EQ(7u, db.GetMaxSeqLength());
  EXPECT_EQ(10u, db.GetMaxLabelLength());
}

TEST_F(SeqDBTest, InitAndClearSetTheAlphabetFlags) {
  SeqDB db;
  EXPECT_FALSE(db.GetIsNucleoSet());
  db.AddSeq("a", "ACGT", 4);
  // Init(true) drops the records and the capacity, and marks the alphabet as decided and
  // nucleotide.
  db.Init(true);
  EXPECT_EQ(0u, db.GetSeqCount());
  EXPECT_EQ(0u, db.GetSize());
  EXPECT_TRUE(db.GetIsNucleoSet());
  EXPECT_TRUE(db.GetIsNucleo());
  db.AddSeq("a", "ACGT", 4);
  SeqInfo si;
  db.GetSI(0, si);
  EXPECT_STREQ("a", si.m_Label);
  // This compares pointers: the SeqInfo points at the table's own letters.
  EXPECT_EQ(db.GetSeq(0), si.m_Seq);
  EXPECT_EQ(4u, si.m_L);
  EXPECT_EQ(0u, si.m_Index);
  EXPECT_TRUE(si.m_IsNucleo);
  // Clear resets the alphabet-decided, nucleotide and aligned flags.
  db.Clear();
  EXPECT_FALSE(db.GetIsNucleoSet());
  EXPECT_FALSE(db.GetIsNucleo());
  EXPECT_FALSE(db.GetAligned());
}

// GetIndex returns the first match, index 0 rather than 2. Matching is case-sensitive, so "A"
// exits with code 1. GetLabelToIndex exits on the repeated label "a".
TEST_F(SeqDBTest, GetIndexFindsTheFirstEqualLabel) {
  SeqDB db;
  db.AddSeq("a", "A", 1);
  db.AddSeq("b", "C", 1);
  db.AddSeq("a", "G", 1);
  EXPECT_EQ(0u, db.GetIndex("a"));
  EXPECT_EQ(1u, db.GetIndex("b"));
  EXPECT_EXIT(db.GetIndex("A"), ::testing::ExitedWithCode(1),
              FatalPattern("SeqDB::GetIndex(A), not found"));
  std::unordered_map<std::string, unsigned> map;
  EXPECT_EXIT(db.GetLabelToIndex(map), ::testing::ExitedWithCode(1),
              FatalPattern("Duplicate label: a"));
}

TEST_F(SeqDBTest, LabelMapIsEmptiedThenFilled) {
  SeqDB db;
  db.AddSeq("x", "A", 1);
  db.AddSeq("y", "C", 1);
  // The "stale" entry must be gone afterwards: only the table's labels, mapped to their indices,
  // remain.
  std::unordered_map<std::string, unsigned> map = {{"stale", 7}};
  db.GetLabelToIndex(map);
  EXPECT_EQ((std::unordered_map<std::string, unsigned>{{"x", 0}, {"y", 1}}),
            map);
}

// Values rand() gives after srand(seed): the test seeds the C generator
// only to count the guess's draws; the program itself never seeds it.
std::vector<int> RandValues(unsigned seed, unsigned count) {
  // Seeds the generator, then draws `count` values in order.
  srand(seed);
  std::vector<int> values;
  for (unsigned i = 0; i < count; ++i) values.push_back(rand());
  return values;
}

TEST_F(SeqDBTest, GuessIsNucleoDecisionsAndDrawCounts) {
  struct Case {
    std::vector<std::string> seqs;
    bool nucleo;
    unsigned draws;
  };
  // Each case gives the expected decision and how many rand() draws the guess makes: 0 for an
  // empty table and 200 otherwise.
  const std::vector<Case> cases = {
      {{}, true, 0},  // nothing to sample
      {{"ACGTUNacgtun", "GGGGGGGG"}, true, 200},
      {{"MKVLAAGIVALLLAAGCSSSK"}, false, 200},
      {{"", ""}, false, 200},  // empty records count as not nucleotide
      {{"ACGTACGTAC", ""}, false, 200},  // about half the samples are empty
  };
  for (const Case &c : cases) {
    SeqDB db;
    for (const std::string &s : c.seqs) db.AddSeq("r", s.data(), s.size());
    // With 200 draws, `values` holds 201 entries. After reseeding with 42, the guess must use
    // exactly 200, so the next rand() must return the 201st value.
    const std::vector<int> values = RandValues(42, c.draws + 1);
    srand(42);
    EXPECT_EQ(c.nucleo, db.GuessIsNucleo()) << c.seqs.size();
    EXPECT_EQ(c.nucleo, db.GetIsNucleo());
    EXPECT_TRUE(db.GetIsNucleoSet());
    EXPECT_EQ(values.back(), rand()) << "draws for " << c.seqs.size();
  }
}

TEST_F(SeqDBTest, LogMeWritesTheTable) {
  SeqDB db;
  {
    seq_test::LogCapture log;
    db.LogMe();
    EXPECT_EQ("\nSeqDB 0 seqs, aligned=F\n", log.Text());
  }
  // Labels are cut to 16 characters, so the first one shows as "a label longer t". The index,
  // label and length columns are right-aligned with widths 5, 16 and 6.
  db.AddSeq("a label longer than sixteen", "ACGTA", 5);
  db.AddSeq("b", "", 0);
  seq_test::LogCapture log;
  db.LogMe();
  EXPECT_EQ(
      "\nSeqDB 2 seqs, aligned=F\n"
      "Index             Label  Length  Seq\n"
      "-----  ----------------  ------  ---\n"
      "    0  a label longer t       5  ACGTA\n"
      "    1                 b       0  \n",
      log.Text());
}

TEST_F(SeqDBTest, AccessorsCheckTheirIndex) {
  SeqDB db;
  db.AddSeq("a", "ACGT", 4);
  // With one record, index 1 is out of range for each accessor, and each exits with code 1 and
  // this assertion text.
  const std::string seq_index =
      "---Fatal error---\nseqdb\\([0-9]+\\) assert failed: SeqIndex < m_SeqCount\n";
  EXPECT_EXIT(db.GetSeq(1), ::testing::ExitedWithCode(1), seq_index);
  EXPECT_EXIT(db.GetLabel(1), ::testing::ExitedWithCode(1), seq_index);
  EXPECT_EXIT(db.GetSeqLength(1), ::testing::ExitedWithCode(1), seq_index);
  SeqInfo si;
  // GetSI needs the alphabet to be decided first, so index 0 fails before GuessIsNucleo runs.
  // After the guess, index 1 fails on the bound instead.
  EXPECT_EXIT(db.GetSI(0, si), ::testing::ExitedWithCode(1),
              "seqdb\\([0-9]+\\) assert failed: m_IsNucleoSet\n");
  db.GuessIsNucleo();
  EXPECT_EXIT(db.GetSI(1, si), ::testing::ExitedWithCode(1),
              "seqdb\\([0-9]+\\) assert failed: Id < m_SeqCount\n");
}

}  // namespace
