// SFasta: warnings (exact text, once per run), the length-filter summary,
// and the fatal paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seq/sfasta.h"
#include "seq_test_support.h"
#include "support/test_files.h"
#include "util/log.h"
#include "util/options.h"

using seq_test::FatalPattern;
using seq_test::StderrCapture;
using testing_support::MakeTempDir;
using testing_support::ReadFile;

namespace {

// Adds nothing to seq_test::SFastaFixture; the tests below use its Write and dir_, and the alias
// SFastaDeathTest reuses it for the fatal paths.
class SFastaMessagesTest : public seq_test::SFastaFixture {};

// Builds the exact stderr text of one warning, so Warn("x") is "\nWARNING: x\n" and two warnings
// simply concatenate.
std::string Warn(const std::string &message) {
  return "\nWARNING: " + message + "\n";
}

// Letters of every record the length filter lets through, in order.
std::vector<std::string> ReadSeqs(const std::string &path,
                                  bool allow_gaps = false) {
  SFasta reader;
  reader.Open(path, seq_test::RunReadOptions());
  // Set after Open but before the first GetNextSeq, so the setting applies to every record this
  // reader returns.
  reader.m_AllowGaps = allow_gaps;
  std::vector<std::string> seqs;
  // Each record is copied using m_SeqLength, not read up to a terminator; the loop ends when
  // GetNextSeq returns null.
  while (const char *seq = reader.GetNextSeq())
    seqs.emplace_back(seq, reader.m_SeqLength);
  return seqs;
}

// Only the exit status and message matter to the death tests, so the records are discarded.
void ReadAll(const std::string &path) { ReadSeqs(path); }

std::string RecordOfLength(unsigned n) {
  // For n = 15 this gives ">len15\n" plus 15 letters plus "\n", 23 bytes in all; the buffer tests
  // below count offsets with that size.
  return ">len" + std::to_string(n) + "\n" + std::string(n, 'A') + "\n";
}

TEST_F(SFastaMessagesTest, OneBadByteWarningForTheWholeRun) {
  // Expected result "AcgTnNAAAA": '-' and '.' are dropped, letter case is kept, and the two lines
  // join into one sequence.
  const std::string gaps = Write("gaps.fa", ">r1\nAc-gT.\nnNAAAA\n");
  // The literal is split after "\xc3" because a hex escape would otherwise also take the following
  // hex digits A and C.
  const std::string digit = Write("digit.fa", ">r2\nAC1GT\xc3" "ACGTAC\n");
  StderrCapture err;
  EXPECT_EQ(std::vector<std::string>{"AcgTnNAAAA"}, ReadSeqs(gaps));
  // Another reader, another file, other kinds of bad byte: no more warnings.
  EXPECT_EQ(std::vector<std::string>{"ACGTACGTAC"}, ReadSeqs(digit));
  // Only the first file's gap warning appears; the digit and the 0xc3 byte in the second file add
  // nothing, because the once-per-run flag outlives the reader.
  EXPECT_EQ(Warn("Ignoring gaps in FASTA file '" + gaps + "'"), err.Text());
}

TEST_F(SFastaMessagesTest, FirstBadByteWarningText) {
  struct Case {
    std::string line;  // holds ACGTACGTAC plus one bad byte
    std::string message;  // with %f for the file name
  };
  const std::vector<Case> cases = {
      {"ACGTA.CGTAC", "Ignoring gaps in FASTA file '%f'"},
      {"ACGTA1CGTAC", "Invalid FASTA file '%f', non-letter '1' in sequence >lab el"},
      {"ACGTA CGTAC", "Invalid FASTA file '%f', non-letter ' ' in sequence >lab el"},
      {"ACGTA>CGTAC", "Invalid FASTA file '%f', non-letter '>' in sequence >lab el"},
      {"ACGTA\tCGTAC",
       "Invalid FASTA file '%f', non-printing byte (hex 09) in sequence >lab el"},
      {"ACGTA\x01" "CGTAC",
       "Invalid FASTA file '%f', non-printing byte (hex 01) in sequence >lab el"},
      {"ACGTA\xc3" "CGTAC",
       "Invalid FASTA file '%f', non-printing byte (hex c3) in sequence >lab el"},
  };
  for (const Case &c : cases) {
    // Clears the once-per-run flag so that each case prints its own first warning.
    ResetSFastaWarningForTest();
    // The label holds a tab, and the expected messages show it as "lab el" with a space.
    const std::string path = Write("bad.fa", ">lab\tel\n" + c.line + "\n");
    std::string message = c.message;
    // Puts the real path in place of the first "%f".
    message.replace(message.find("%f"), 2, path);
    StderrCapture err;
    EXPECT_EQ(std::vector<std::string>{"ACGTACGTAC"}, ReadSeqs(path)) << c.line;
    EXPECT_EQ(Warn(message), err.Text()) << c.line;
  }
}

TEST_F(SFastaMessagesTest, AllowedGapsStayQuietly) {
  // The default --minlen is 10, as the summaries below show; 0 lets this 8-letter record through.
  ParseOptionsForTest({"mivra", "--quiet", "--minlen", "0"});
  const std::string path = Write("g.fa", ">g\nAC-GT.ac\n");
  StderrCapture err;
  // With gaps allowed, '-' and '.' stay in the sequence and nothing reaches stderr.
  EXPECT_EQ(std::vector<std::string>{"AC-GT.ac"}, ReadSeqs(path, true));
  EXPECT_EQ("", err.Text());
}

TEST_F(SFastaMessagesTest, LengthFilterAndItsSummary) {
  struct Case {
    std::vector<std::string> options;
    std::vector<unsigned> lengths;
    std::vector<unsigned> kept;
    std::vector<std::string> warnings;  // %f for the file name
  };
  // Second case: min 5 and max 8 drop 4 and 3 (2 short, shortest 3) and 9 and 12 (2 long, longest
  // 12), keep 5 and 8, and report short before long. --maxlen 0 sets no upper limit.
  const std::vector<Case> cases = {
      {{}, {9, 10}, {10},
       {"1 short sequences (--minlen 10, shortest 9) discarded from %f"}},
      {{"--minlen", "5", "--maxlen", "8"}, {4, 5, 8, 9, 12, 3}, {5, 8},
       {"2 short sequences (--minlen 5, shortest 3) discarded from %f",
        "2 long sequences (--maxlen 8, longest 12) discarded from %f"}},
      {{"--maxlen", "0"}, {20000}, {20000}, {}},
      {{"--minlen", "0"}, {0, 1}, {0, 1}, {}},
      // A record of length 0 is too short but leaves the "none yet" mark.
      {{}, {0, 12}, {12},
       {"1 short sequences (--minlen 10, shortest 0) discarded from %f"}},
  };
  for (const Case &c : cases) {
    // "mivra" fills the program-name slot; warnings are still expected under --quiet.
    std::vector<std::string> words = {"mivra", "--quiet"};
    words.insert(words.end(), c.options.begin(), c.options.end());
    ParseOptionsForTest(words);
    std::string text;
    for (unsigned n : c.lengths) text += RecordOfLength(n);
    const std::string path = Write("len.fa", text);
    std::string expected_err;
    // Taken by value because replace changes the string it works on.
    for (std::string w : c.warnings)
      expected_err += Warn(w.replace(w.find("%f"), 2, path));
    StderrCapture err;
    std::vector<unsigned> kept;
    for (const std::string &s : ReadSeqs(path)) kept.push_back(s.size());
    EXPECT_EQ(c.kept, kept) << text;
    EXPECT_EQ(expected_err, err.Text()) << text;
  }
}

TEST_F(SFastaMessagesTest, SummaryRepeatsOnEveryCallAtTheEnd) {
  const std::string path = Write("s.fa", RecordOfLength(3));
  SFasta reader;
  reader.Open(path, seq_test::RunReadOptions());
  StderrCapture err;
  // The only record is shorter than the default --minlen, so the first call already reaches the
  // end.
  EXPECT_EQ(nullptr, reader.GetNextSeq());
  EXPECT_EQ(nullptr, reader.GetNextSeq());
  const std::string once =
      Warn("1 short sequences (--minlen 10, shortest 3) discarded from " + path);
  // Each call that reaches the end prints the summary again: two calls, two copies.
  EXPECT_EQ(once + once, err.Text());
}

TEST_F(SFastaMessagesTest, EmptyFileHasNoRecordsAndNoWarning) {
  const std::string path = Write("empty.fa", "");
  StderrCapture err;
  // An empty file is neither fatal nor warned about; it simply has no records.
  EXPECT_TRUE(ReadSeqs(path).empty());
  EXPECT_EQ("", err.Text());
}

using SFastaDeathTest = SFastaMessagesTest;

TEST_F(SFastaDeathTest, NotAFastaFile) {
  // Each text starts with a byte other than '>': a blank line, a byte order mark, or a letter.
  for (const std::string text :
       {"\n>a\nACGTACGTAC\n", "\xef\xbb\xbf>a\nACGTACGTAC\n", "ACGT\n"}) {
    const std::string path = Write("not.fa", text);
    EXPECT_EXIT(ReadAll(path), ::testing::ExitedWithCode(1),
                FatalPattern("Input is not FASTA file"));
  }
}

TEST_F(SFastaDeathTest, TruncatedLabelNamesTheFile) {
  // The label at the end has no line end, whether it follows a whole record or is the entire file.
  for (const std::string text : {">a\nACGTACGTAC\n>b", ">only"}) {
    const std::string path = Write("trunc.fa", text);
    EXPECT_EXIT(ReadAll(path), ::testing::ExitedWithCode(1),
                FatalPattern("Truncated FASTA file " + path +
                             ", label without end of line"));
  }
}

TEST_F(SFastaDeathTest, RecordLongerThanTheBuffer) {
  struct Case {
    unsigned buffer_size;
    std::string text;
    std::string message;
  };
  const std::string later = RecordOfLength(15) + RecordOfLength(60) +
                            RecordOfLength(10);  // second record at 23
  const std::vector<Case> cases = {
      // A first record of exactly the buffer size is too long when another
      // record follows: the cut needs the next '>' inside the buffer.
      {34, ">a\n" + std::string(30, 'C') + "\n" + RecordOfLength(10),
       "Sequence too long (pos=0, bytes=34)"},
      {64, later, "Sequence too long (pos=23, bytes=64)"},
  };
  for (const Case &c : cases) {
    SetSFastaBufferSizeForTest(c.buffer_size);
    const std::string path = Write("long.fa", c.text);
    EXPECT_EXIT(ReadAll(path), ::testing::ExitedWithCode(1),
                FatalPattern(c.message));
  }
}

TEST_F(SFastaDeathTest, RecordLongerThanSixteenMebibytesDumpsStateFirst) {
  // 16 MiB, the buffer size that the message reports when no test size is set.
  const unsigned kBufferBytes = 16777216;
  const std::string text = ">big\n" + std::string(kBufferBytes, 'G') + "\n" +
                           RecordOfLength(10);
  const std::string path = Write("huge.fa", text);
  const std::string log_path = dir_ + "/huge.log";
  auto read_with_log = [&]() {
    // Opened inside the child that EXPECT_EXIT runs, so the dying process writes its dump to a
    // file that the parent reads afterwards.
    SetLogStream(fopen(log_path.c_str(), "w"));
    ReadAll(path);
  };
  EXPECT_EXIT(read_with_log(), ::testing::ExitedWithCode(1),
              FatalPattern("Sequence too long (pos=0, bytes=16777216)"));
  // The dump shows the state before any record was read: nothing buffered, no label, length 0.
  const std::string dump = "\nSFasta::LogMe()\nFileName=" + path +
                           "\nFileSize=" + std::to_string(text.size()) +
                           "\nFilePos=0\nBufferSize=16777216\nBufferPos=0\n"
                           "BufferBytes=0\nLabel=NULL\nSeqLength=0\n";
  const std::string log = ReadFile(log_path);
  const size_t dump_at = log.find(dump);
  ASSERT_NE(std::string::npos, dump_at) << log;
  // The state dump must come before the fatal-error banner in the log.
  EXPECT_LT(dump_at, log.find("---Fatal error---"));
}

// The record that is too long starts after the first fill: the label of the
// record read before it lay in bytes that the fill replaced, and the dump
// must not print it (it would read past the buffer, no terminator in sight).
TEST_F(SFastaDeathTest, LongRecordAfterTheFirstFillDumpsNoStaleLabel) {
  SetSFastaBufferSizeForTest(64);
  // Two 23-byte records fill offsets 0 to 45, and ">long" starts at 46 with 100 letters, which
  // cannot fit in 64 bytes.
  const std::string text = RecordOfLength(15) + RecordOfLength(15) + ">long\n" +
                           std::string(100, 'C') + "\n" + RecordOfLength(10);
  const std::string path = Write("later.fa", text);
  const std::string log_path = dir_ + "/later.log";
  auto read_with_log = [&]() {
    SetLogStream(fopen(log_path.c_str(), "w"));
    ReadAll(path);
  };
  EXPECT_EXIT(read_with_log(), ::testing::ExitedWithCode(1),
              FatalPattern("Sequence too long (pos=46, bytes=64)"));
  const std::string log = ReadFile(log_path);
  // Left from the second record: 46 bytes buffered and length 15, while the label is shown as
  // NULL.
  EXPECT_NE(log.find("\nBufferBytes=46\nLabel=NULL\nSeqLength=15\n"),
            std::string::npos)
      << log;
}

TEST_F(SFastaDeathTest, AlphabetTestOnlyAtTheStart) {
  const std::string path = Write("n.fa", RecordOfLength(12) + RecordOfLength(12));
  auto late_test = [&]() {
    SFasta reader;
    reader.Open(path, seq_test::RunReadOptions());
    reader.GetNextSeq();
    // The alphabet test may run only before any record is read; after GetNextSeq it is fatal.
    reader.IsNucleo();
  };
  EXPECT_EXIT(late_test(), ::testing::ExitedWithCode(1),
              FatalPattern("SFasta::IsNucleo, not at BOF"));
  auto undecided = [&]() {
    SFasta reader;
    reader.Open(path, seq_test::RunReadOptions());
    SeqInfo si;
    // No IsNucleo call came first, so the alphabet is undecided and GetNextSI fails the
    // m_IsNucleoSet assertion.
    reader.GetNextSI(si);
  };
  EXPECT_EXIT(undecided(), ::testing::ExitedWithCode(1),
              "---Fatal error---\nsfasta\\([0-9]+\\) assert failed: m_IsNucleoSet\n");
}

}  // namespace
