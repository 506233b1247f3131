// SFasta reading files other tools wrote (references, a detector's calls):
// what comes before the first record is skipped, records longer than the
// buffer are dropped by the length filter, and the messages name the file.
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

class SFastaForgivingTest : public seq_test::SFastaFixture {};

std::string Warn(const std::string &message) {
  return "\nWARNING: " + message + "\n";
}

// Letters of every record the length filter lets through, in order.
std::vector<std::string> ReadSeqs(const std::string &path,
                                  bool allow_gaps = false) {
  SFasta reader;
  FastaReadOptions options = seq_test::RunReadOptions();
  options.Forgiving = true;
  reader.Open(path, options);
  reader.m_AllowGaps = allow_gaps;
  std::vector<std::string> seqs;
  while (const char *seq = reader.GetNextSeq())
    seqs.emplace_back(seq, reader.m_SeqLength);
  return seqs;
}

void ReadAll(const std::string &path) { ReadSeqs(path); }

std::string RecordOfLength(unsigned n) {
  return ">len" + std::to_string(n) + "\n" + std::string(n, 'A') + "\n";
}

using SFastaForgivingDeathTest = SFastaForgivingTest;

std::string NotFasta(const std::string &path) {
  return "Input is not FASTA file: " + path +
         " (the first line that is not blank or a ';' comment does not start "
         "with '>')";
}

std::string LongRecord(const std::string &label, const std::string &path,
                       unsigned buffer_size) {
  return "Record >" + label + " of " + path + " is longer than " +
         std::to_string(buffer_size) +
         " bytes, more than a FASTA record may take up";
}

TEST_F(SFastaForgivingDeathTest, NotAFastaFileNamesIt) {
  for (const std::string text :
       {"ACGT\n", " >a\nACGTACGTAC\n", "\n\nx\n>a\nACGTACGTAC\n",
        // One byte order mark is skipped, not two.
        "\xef\xbb\xbf\xef\xbb\xbf>a\nACGTACGTAC\n"}) {
    const std::string path = Write("not.fa", text);
    EXPECT_EXIT(ReadAll(path), ::testing::ExitedWithCode(1),
                FatalPattern(NotFasta(path)));
  }
}

// What other FASTA readers skip before the first record is skipped: a byte
// order mark at the very start, blank lines and ';' comment lines, however
// many buffer fills they take up.
TEST_F(SFastaForgivingTest, SkipsWhatComesBeforeTheFirstRecord) {
  const std::string records = RecordOfLength(12) + RecordOfLength(20);
  const std::vector<std::string> expected = {std::string(12, 'A'),
                                             std::string(20, 'A')};
  const std::string blank_lines = [] {
    std::string text;
    for (unsigned i = 0; i < 100; ++i) text += i % 2 ? " \t\r\n" : "\n";
    return text;
  }();
  const std::vector<std::string> preambles = {
      "\xef\xbb\xbf", "\n", "\r\n\r\n", ";comment\n;\n",
      "\xef\xbb\xbf\n; made by hand\n \n", blank_lines,
      blank_lines + ";" + std::string(40, 'c') + "\n"};
  for (const std::string &preamble : preambles) {
    for (unsigned buffer_size : {0u, 48u}) {
      SetSFastaBufferSizeForTest(buffer_size);
      const std::string path = Write("pre.fa", preamble + records);
      StderrCapture err;
      EXPECT_EQ(expected, ReadSeqs(path)) << buffer_size;
      EXPECT_EQ("", err.Text());
    }
  }
  // Nothing but a preamble: a file without records.
  SetSFastaBufferSizeForTest(0);
  EXPECT_TRUE(ReadSeqs(Write("only.fa", "\xef\xbb\xbf\n;c\n\n")).empty());
}

// A record longer than the buffer that --maxlen does not skip cannot be
// read: the run ends naming the file and the record.
TEST_F(SFastaForgivingDeathTest, RecordLongerThanTheBufferAndNoMaxLen) {
  struct Case {
    unsigned buffer_size;
    std::vector<std::string> options;
    std::string text;
    std::string label;
  };
  const std::vector<Case> cases = {
      // Exactly the buffer size with another record after it: the cut
      // needs the next '>' inside the buffer.
      {34, {}, ">a x\n" + std::string(28, 'C') + "\n" + RecordOfLength(10),
       "a x"},
      {64, {}, RecordOfLength(15) + ">b\n" + std::string(70, 'C') + "\n", "b"},
      {64, {"--maxlen", "0"}, RecordOfLength(15) + ">c\n" +
       std::string(7000, 'C') + "\n", "c"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> words = {"mivra", "--quiet"};
    words.insert(words.end(), c.options.begin(), c.options.end());
    ParseOptionsForTest(words);
    SetSFastaBufferSizeForTest(c.buffer_size);
    const std::string path = Write("long.fa", c.text);
    EXPECT_EXIT(ReadAll(path), ::testing::ExitedWithCode(1),
                FatalPattern(LongRecord(c.label, path, c.buffer_size)));
  }
}

// Skipped by --maxlen like a record that fits: counted in the same warning,
// the records after it read as usual. The bytes dropped inside it warn as
// they do anywhere.
TEST_F(SFastaForgivingTest, RecordLongerThanTheBufferSkippedByMaxLen) {
  ParseOptionsForTest({"mivra", "--quiet", "--maxlen", "30"});
  SetSFastaBufferSizeForTest(64);
  const std::string text = RecordOfLength(15) + ">long one\n" +
                           std::string(100, 'C') + "\n" + std::string(80, 'G') +
                           "1\n" + RecordOfLength(12) + ">last\n" +
                           std::string(300, 'T');
  const std::string path = Write("long.fa", text);
  StderrCapture err;
  const std::vector<std::string> kept = {std::string(15, 'A'),
                                         std::string(12, 'A')};
  EXPECT_EQ(kept, ReadSeqs(path));
  EXPECT_EQ(Warn("Invalid FASTA file '" + path +
                 "', non-letter '1' in sequence >long one") +
                Warn("2 long sequences (--maxlen 30, longest 300) discarded "
                     "from " + path),
            err.Text());
}

TEST_F(SFastaForgivingDeathTest, RecordLongerThanSixteenMebibytesDumpsStateFirst) {
  ParseOptionsForTest({"mivra", "--quiet", "--maxlen", "0"});
  const unsigned kBufferBytes = 16777216;
  const std::string text = ">big\n" + std::string(kBufferBytes, 'G') + "\n" +
                           RecordOfLength(10);
  const std::string path = Write("huge.fa", text);
  const std::string log_path = dir_ + "/huge.log";
  auto read_with_log = [&]() {
    SetLogStream(fopen(log_path.c_str(), "w"));
    ReadAll(path);
  };
  EXPECT_EXIT(read_with_log(), ::testing::ExitedWithCode(1),
              FatalPattern(LongRecord("big", path, kBufferBytes)));
  const std::string dump = "\nSFasta::LogMe()\nFileName=" + path +
                           "\nFileSize=" + std::to_string(text.size()) +
                           "\nFilePos=0\nBufferSize=16777216\nBufferPos=0\n"
                           "BufferBytes=0\nLabel=NULL\nSeqLength=0\n";
  const std::string log = ReadFile(log_path);
  const size_t dump_at = log.find(dump);
  ASSERT_NE(std::string::npos, dump_at) << log;
  EXPECT_LT(dump_at, log.find("---Fatal error---"));
}

// The record that is too long starts after the first fill: the label of the
// record read before it lay in bytes that the fill replaced, and the dump
// must not print it (it would read past the buffer, no terminator in sight).
TEST_F(SFastaForgivingDeathTest, LongRecordAfterTheFirstFillDumpsNoStaleLabel) {
  SetSFastaBufferSizeForTest(64);
  const std::string text = RecordOfLength(15) + RecordOfLength(15) + ">long\n" +
                           std::string(100, 'C') + "\n" + RecordOfLength(10);
  const std::string path = Write("later.fa", text);
  const std::string log_path = dir_ + "/later.log";
  auto read_with_log = [&]() {
    SetLogStream(fopen(log_path.c_str(), "w"));
    ReadAll(path);
  };
  EXPECT_EXIT(read_with_log(), ::testing::ExitedWithCode(1),
              FatalPattern(LongRecord("long", path, 64)));
  const std::string log = ReadFile(log_path);
  EXPECT_NE(log.find("\nLabel=NULL\nSeqLength=15\n"), std::string::npos)
      << log;
}

}  // namespace
