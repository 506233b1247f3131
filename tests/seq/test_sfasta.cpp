// SFasta: records, labels, line ends, refills, progress and the alphabet
// test. Error paths and warnings are in test_sfasta_messages.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "seq/sfasta.h"
#include "seq_test_support.h"
#include "support/test_files.h"
#include "util/options.h"

using seq_test::ExpectSameRecords;
using seq_test::FastaRecord;
using seq_test::MakeFasta;
using seq_test::ReferenceRead;
using seq_test::ReferenceRules;
using testing_support::DataPath;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

class SFastaTest : public seq_test::SFastaFixture {};

std::vector<FastaRecord> ReadWithSFasta(const std::string &path,
                                        bool allow_gaps = false) {
  SFasta reader;
  reader.Open(path, seq_test::RunReadOptions());
  reader.m_AllowGaps = allow_gaps;
  std::vector<FastaRecord> records;
  while (const char *seq = reader.GetNextSeq())
    records.push_back({reader.m_Label, std::string(seq, reader.m_SeqLength)});
  return records;
}

TEST(IsNucleoCharTable, FlagsExactlyTheTwelveNucleotideLetters) {
  const std::string nucleo = "ACGTUNacgtun";
  for (unsigned c = 0; c < 256; ++c)
    EXPECT_EQ(g_IsNucleoChar[c], nucleo.find((char)c) != std::string::npos ? 1 : 0)
        << "byte " << c;
}

TEST_F(SFastaTest, GoldFileMatchesReferenceAcrossBufferSizes) {
  const std::string path = DataPath("gold16s-first-half.fa");
  const std::string text = ReadFile(path);
  // The default buffer holds the whole file; the small ones force dozens of
  // refills on real records with tab-separated descriptions.
  for (unsigned buffer_size : {0u, 100000u, 65537u}) {
    for (bool trunc : {false, true}) {
      SetSFastaBufferSizeForTest(buffer_size);
      if (trunc)
        ParseOptionsForTest({"mivra", "--quiet", "--trunclabels"});
      else
        ParseOptionsForTest({"mivra", "--quiet"});
      ReferenceRules rules;
      rules.trunc_labels = trunc;
      const std::vector<FastaRecord> expected = ReferenceRead(text, rules);
      ASSERT_EQ(2600u, expected.size());
      ExpectSameRecords(expected, ReadWithSFasta(path),
                        "buffer " + std::to_string(buffer_size) +
                            (trunc ? " trunclabels" : ""));
    }
  }
}

TEST_F(SFastaTest, LineEndStylesGiveTheSameRecords) {
  ParseOptionsForTest({"mivra", "--quiet", "--minlen", "0"});
  const std::vector<FastaRecord> expected = {
      {"first one", "ACGTACGTAAcc"},  // an empty line inside is ignored
      {"", "GGGG"},                   // empty label
      {"empty", ""},  // label line directly followed by the next label
      {"last x", "TTAA"},             // the tab became a space
  };
  for (const std::string eol : {"\n", "\r\n", "\r"}) {
    const std::string text = ">first one" + eol + "ACGTA" + eol + eol +
                             "CGTAAcc" + eol + ">" + eol + "GGGG" + eol +
                             ">empty" + eol + ">last\tx" + eol + "TT" + eol +
                             "AA" + eol;
    ExpectSameRecords(expected, ReadWithSFasta(Write("eol.fa", text)),
                      "line end of " + std::to_string(eol.size()) + " bytes");
  }
}

TEST_F(SFastaTest, LastRecordWithoutFinalLineEnd) {
  const std::string path = Write("noeol.fa", ">a\nACGTACGTAC\n>b\nGGGGGCCCCCAA");
  ExpectSameRecords({{"a", "ACGTACGTAC"}, {"b", "GGGGGCCCCCAA"}},
                    ReadWithSFasta(path), "no final line end");
}

TEST_F(SFastaTest, LabelRulesWithAndWithoutTruncation) {
  const std::string text = ">id1 desc\tmore  \n" "ACGTACGTAC\n"
                           ">id2\tx y\n"         "ACGTACGTAC\n"
                           ">\n"                 "ACGTACGTAC\n";
  const std::string path = Write("labels.fa", text);
  struct Case {
    bool trunc;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {false, {"id1 desc more  ", "id2 x y", ""}},
      {true, {"id1", "id2", ""}},
  };
  for (const Case &c : cases) {
    if (c.trunc)
      ParseOptionsForTest({"mivra", "--quiet", "--trunclabels"});
    else
      ParseOptionsForTest({"mivra", "--quiet"});
    const std::vector<FastaRecord> got = ReadWithSFasta(path);
    ASSERT_EQ(c.labels.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(c.labels[i], got[i].label) << "trunc " << c.trunc;
  }
}

TEST_F(SFastaTest, EmptyRecordDoesNotSwallowTheNextOne) {
  // With and without --trunclabels the label's own line end is what makes
  // the following '>' a record start.
  const std::string text = ">a\n>b x\nACGTACGTACGT\n>c\n";
  for (const char *trunc : {"--notrunclabels", "--trunclabels"}) {
    ParseOptionsForTest({"mivra", "--quiet", "--minlen", "0", trunc});
    const std::vector<FastaRecord> got = ReadWithSFasta(Write("e.fa", text));
    ASSERT_EQ(3u, got.size()) << trunc;
    EXPECT_EQ("", got[0].seq);
    EXPECT_EQ("ACGTACGTACGT", got[1].seq);
    EXPECT_EQ("", got[2].seq);
  }
}

TEST_F(SFastaTest, RecordsSpanningEveryRefillBoundaryReadWhole) {
  // Records of at most 40 bytes (label line included), so every buffer of
  // 41 bytes or more must read them; sweeping the size puts the cut at
  // every offset inside a record, CR LF pairs included.
  for (const std::string eol : {"\n", "\r\n"}) {
    const std::string text = MakeFasta(60, 0, 12, 5, eol, 7);
    ParseOptionsForTest({"mivra", "--quiet", "--minlen", "0"});
    ReferenceRules rules;
    rules.minlen = 0;
    const std::vector<FastaRecord> expected = ReferenceRead(text, rules);
    const std::string path = Write("sweep.fa", text);
    for (unsigned size = 41; size <= 160; ++size) {
      SetSFastaBufferSizeForTest(size);
      ExpectSameRecords(expected, ReadWithSFasta(path),
                        "buffer " + std::to_string(size) + " eol " +
                            std::to_string(eol.size()));
    }
  }
}

TEST_F(SFastaTest, RecordFillingTheBufferExactly) {
  // A record that is not the last may take the buffer size minus one; the
  // last one may take the whole buffer.
  const std::string rec1 = ">a\nACGTACGTACGTACGTACGTACGTACGTA\n";  // 33 bytes
  const std::string rec2 = ">b\nACGTACGTACGTACGTACGTACGTACGTAC\n";  // 34
  const std::string path = Write("fit.fa", rec1 + rec2);
  SetSFastaBufferSizeForTest(34);
  const std::vector<FastaRecord> got = ReadWithSFasta(path);
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(29u, got[0].seq.size());
  EXPECT_EQ(30u, got[1].seq.size());
}

TEST_F(SFastaTest, FileLargerThanTheBufferReadsCompletely) {
  // About 18 MB of 1,500-letter records with the real 16 MiB buffer.
  const std::string text = MakeFasta(12000, 1400, 1600, 60, "\n", 11);
  ASSERT_GT(text.size(), 16777216u);
  const std::string path = Write("big.fa", text);
  ReferenceRules rules;
  const std::vector<FastaRecord> expected = ReferenceRead(text, rules);
  ASSERT_EQ(12000u, expected.size());
  ExpectSameRecords(expected, ReadWithSFasta(path), "large file");
}

TEST_F(SFastaTest, ProgressStaysInsideItsRange) {
  SetSFastaBufferSizeForTest(200);  // several fills
  const std::string path = Write("p.fa", MakeFasta(50, 10, 20, 60, "\n", 3));
  SFasta reader;
  reader.Open(path, seq_test::RunReadOptions());
  EXPECT_EQ(0u, reader.GetPctDoneX10());
  EXPECT_EQ(0.0, reader.GetPctDone());
  unsigned previous = 0;
  while (reader.GetNextSeq() != nullptr) {
    const unsigned x10 = reader.GetPctDoneX10();
    EXPECT_GE(x10, 1u);
    EXPECT_LE(x10, 998u);
    EXPECT_GE(x10, previous);
    previous = x10;
    EXPECT_GT(reader.GetPctDone(), 0.0);
  }
  EXPECT_EQ(998u, reader.GetPctDoneX10());
  EXPECT_DOUBLE_EQ(100.0, reader.GetPctDone());
}

TEST_F(SFastaTest, IsNucleoDecidesAndRewinds) {
  struct Case {
    std::string text;
    bool nucleo;
  };
  const Case cases[] = {
      {MakeFasta(10, 100, 100, 60, "\n", 5), true},
      {">p\nMKVLAAGIVALLLAAGCSSSKEETPKAEEVKA\n", false},
      {"", true},  // no letters at all
  };
  for (const Case &c : cases) {
    const std::string path = Write("n.fa", c.text);
    SFasta reader;
    reader.Open(path, seq_test::RunReadOptions());
    EXPECT_EQ(c.nucleo, reader.IsNucleo());
    EXPECT_TRUE(reader.m_IsNucleoSet);
    const std::vector<FastaRecord> expected = ReferenceRead(c.text, {});
    for (const FastaRecord &want : expected) {
      const char *seq = reader.GetNextSeq();
      ASSERT_NE(nullptr, seq);
      EXPECT_EQ(want.seq, std::string(seq, reader.m_SeqLength));
    }
    EXPECT_EQ(nullptr, reader.GetNextSeq());
  }
}

TEST_F(SFastaTest, GetNextSIFillsRecordAndCountsDiscardedOnes) {
  const std::string path =
      Write("si.fa", ">short\nACG\n>a\nACGTACGTACGT\n>b\nTTTTTTTTTTTT\n");
  SFasta reader;
  reader.Open(path, seq_test::RunReadOptions());
  reader.m_IsNucleoSet = true;  // decided by the caller, not sampled here
  reader.m_IsNucleo = false;
  SeqInfo si;
  ASSERT_TRUE(reader.GetNextSI(si));
  EXPECT_STREQ("a", si.m_Label);
  EXPECT_EQ("ACGTACGTACGT", std::string(si.m_Seq, si.m_L));
  EXPECT_EQ(1u, si.m_Index);  // the discarded "short" was record 0
  EXPECT_FALSE(si.m_IsNucleo);
  ASSERT_TRUE(reader.GetNextSI(si));
  EXPECT_STREQ("b", si.m_Label);
  EXPECT_EQ(2u, si.m_Index);
  seq_test::StderrCapture summary;  // keeps the end-of-file warning quiet
  EXPECT_FALSE(reader.GetNextSI(si));
  EXPECT_EQ(nullptr, si.m_Seq);
}

}  // namespace
