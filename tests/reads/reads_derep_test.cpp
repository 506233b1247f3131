/*
 * Tests dereplication, which merges input records of one sequence regardless of letter case, sums
 * their reads into a size and sorts the results, and tests its FASTA writer. Each table case gives
 * the inputs, the expected records in output order and, per input, the index of the record it
 * joined. The writer is checked byte for byte. When vsearch is installed, the output is also
 * checked end to end: rereplicating it restores the read count, and chimera detection takes the
 * sizes as abundances.
 */
#include "reads/reads_derep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "util/files.h"

using namespace reads;

namespace {

using testing_support::MakeTempDir;
using testing_support::ReadFile;

// One input sequence and its read count; a count of 0 marks a record that was not read, which
// joins no output record.
struct InputRecord {
  const char *label;
  const char *sequence;
  uint64_t reads;
};

// An expected output record: the upper-cased sequence, the label of its member with most reads,
// and its summed reads as size.
struct OutputRecord {
  const char *label;
  const char *sequence;
  uint64_t size;
};

struct DerepCase {
  const char *name;
  std::vector<InputRecord> input;
  std::vector<OutputRecord> output;
  // For each input, the index of the output record it joined, or kNo when it had no reads.
  std::vector<size_t> record_of_input;
};

constexpr size_t kNo = kNotRead;

// In MostReadsNamesTheRecord, ACGT sums 1 + 5 + 2 = 8 and takes ch2's label, the largest share. In
// TiedSizesInOrderOfFirstMember, GGGG sums 1 + 3 = 4 and ties AAAA and CCCC, but it leads because
// its first member is input 0. Spaces, tabs and carriage returns in labels become underscores.
const DerepCase kDerepCases[] = {
    {"Empty", {}, {}, {}},
    {"NothingRead", {{"sp0", "ACGT", 0}}, {}, {kNo}},
    {"DistinctSortedBySize",
     {{"sp0", "AAAA", 2}, {"sp1", "CCCC", 7}, {"sp2", "GGGG", 5}},
     {{"sp1", "CCCC", 7}, {"sp2", "GGGG", 5}, {"sp0", "AAAA", 2}},
     {2, 0, 1}},
    {"CaseIgnoredAndUpperCased",
     {{"sp0", "acgTn", 3}, {"ch1", "ACGtN", 4}},
     {{"ch1", "ACGTN", 7}}, {0, 0}},
    {"MostReadsNamesTheRecord",
     {{"sp0", "ACGT", 1}, {"sp1", "TTTT", 9}, {"ch2", "ACGT", 5}, {"ch3", "acgt", 2}},
     {{"sp1", "TTTT", 9}, {"ch2", "ACGT", 8}}, {1, 0, 1, 1}},
    {"TiedReadsKeepTheFirstLabel",
     {{"sp0", "ACGT", 3}, {"ch1", "ACGT", 3}},
     {{"sp0", "ACGT", 6}}, {0, 0}},
    {"TiedSizesInOrderOfFirstMember",
     {{"sp0", "GGGG", 1}, {"sp1", "AAAA", 4}, {"sp2", "CCCC", 4}, {"ch3", "gggg", 3}},
     {{"ch3", "GGGG", 4}, {"sp1", "AAAA", 4}, {"sp2", "CCCC", 4}}, {0, 1, 2, 0}},
    {"UnreadRecordNeitherMergedNorNaming",
     {{"sp0", "ACGT", 0}, {"ch1", "acgt", 2}, {"ch2", "ACGT", 0}},
     {{"ch1", "ACGT", 2}}, {kNo, 0, kNo}},
    {"WhiteSpaceInLabels",
     {{"sp0/name=E coli\tK12", "ACGT", 1}, {" ch1 x\r", "TTTT", 1}},
     {{"sp0/name=E_coli_K12", "ACGT", 1}, {"_ch1_x_", "TTTT", 1}}, {0, 1}},
};

// Failures name the case rather than dump its bytes.
void PrintTo(const DerepCase &c, std::ostream *os) { *os << c.name; }

class DereplicateTest : public ::testing::TestWithParam<DerepCase> {};

// Copies the table's inputs into RecordReads, then compares each record's label, sequence and size
// as well as the input-to-record map.
TEST_P(DereplicateTest, MergesCountsAndOrders) {
  const DerepCase &c = GetParam();
  std::vector<RecordReads> input;
  for (const InputRecord &r : c.input) input.push_back({r.label, r.sequence, r.reads});
  const Dereplication derep = Dereplicate(input);
  ASSERT_EQ(derep.records.size(), c.output.size());
  for (size_t i = 0; i < c.output.size(); ++i) {
    EXPECT_EQ(derep.records[i].label, c.output[i].label) << "record " << i;
    EXPECT_EQ(derep.records[i].sequence, c.output[i].sequence) << "record " << i;
    EXPECT_EQ(derep.records[i].size, c.output[i].size) << "record " << i;
  }
  EXPECT_EQ(derep.record_of_input, c.record_of_input);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DereplicateTest, ::testing::ValuesIn(kDerepCases),
    [](const ::testing::TestParamInfo<DerepCase> &info) {
      return std::string(info.param.name);
    });

// Writes the records to a file in a fresh temporary directory and returns the file's text.
std::string WriteToString(const std::vector<DerepRecord> &records) {
  const std::string path = MakeTempDir() + "/derep.fa";
  FILE *f = CreateStdioFile(path);
  WriteDerepFasta(f, records);
  CloseStdioFile(f);
  return ReadFile(path);
}

// 170 letters wrap as 80, 80 and 10 per line. A size of 4000000000, above the signed 32-bit range,
// must print in full.
TEST(WriteDerepFasta, SizeAfterTheLabelAndLinesOfEighty) {
  const std::string eighty(80, 'A'), ten(10, 'C');
  const std::string text = WriteToString(
      {{"ch3/ab=0.5", eighty + eighty + ten, 12}, {"sp0", eighty, 1}, {"sp1", "G", 4000000000u}});
  EXPECT_EQ(text, ">ch3/ab=0.5;size=12\n" + eighty + "\n" + eighty + "\n" + ten +
                      "\n>sp0;size=1\n" + eighty + "\n>sp1;size=4000000000\nG\n");
}

// ---- with the real detector ------------------------------------------

struct FastaRecord {
  std::string label, sequence;
};

// Each label is the rest of the '>' line, so any ";size=" written after it stays in the label. The
// sequence joins the lines after it, without newlines, up to the next '>'.
std::vector<FastaRecord> ReadFasta(const std::string &path) {
  std::vector<FastaRecord> records;
  const std::string text = ReadFile(path);
  size_t pos = 0;
  while ((pos = text.find('>', pos)) != std::string::npos) {
    const size_t line_end = text.find('\n', pos);
    FastaRecord record{text.substr(pos + 1, line_end - pos - 1), ""};
    pos = line_end;
    while (pos < text.size() && text[pos] != '>') {
      if (text[pos] != '\n') record.sequence += text[pos];
      ++pos;
    }
    records.push_back(record);
  }
  return records;
}

using testing_support::HaveVsearch;

// Discards the command's output and returns the status from system, so 0 means the command
// succeeded.
int RunQuietly(const std::string &command) {
  return system((command + " >/dev/null 2>&1").c_str());
}

// Counts only '>' characters that start a line.
size_t CountRecords(const std::string &path) {
  const std::string text = ReadFile(path);
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '>' && (i == 0 || text[i - 1] == '\n')) ++count;
  return count;
}

// Six real 16S species with large counts, one in lower case as well, and a
// two-parent chimera (first half of one, second half of another) with few
// reads: the detector must read our sizes as the abundances, since it only
// calls a query a chimera when its parents are more abundant than it.
class DerepWithVsearchTest : public ::testing::Test {
 protected:
  // Skips the test when vsearch is missing; the test needs at least six species from the data
  // file.
  void SetUp() override {
    if (!HaveVsearch()) GTEST_SKIP() << "vsearch is not installed";
    species_ = ReadFasta(testing_support::DataPath("species-12.fa"));
    ASSERT_GE(species_.size(), 6u);
    dir_ = MakeTempDir();
  }

  std::vector<FastaRecord> species_;
  std::string dir_;
};

// Species 1 merges with its lower-case copy into 700 + 40 = 740 reads. That ranks it second behind
// 900, which is why the check below uses derep.records[1].
TEST_F(DerepWithVsearchTest, AbundancesAreReadBack) {
  const std::string &a = species_[0].sequence, &b = species_[3].sequence;
  const std::string chimera = a.substr(0, a.size() / 2) + b.substr(b.size() / 2);
  std::string lower = species_[1].sequence;
  for (char &c : lower) c = char(tolower(c));
  std::vector<RecordReads> input;
  const uint64_t species_reads[6] = {900, 700, 500, 300, 250, 120};
  for (size_t i = 0; i < 6; ++i)
    input.push_back({species_[i].label, species_[i].sequence, species_reads[i]});
  input.push_back({"sp1 again", lower, 40});
  input.push_back({"ch1/parents sp0 sp3", chimera, 9});
  const Dereplication derep = Dereplicate(input);
  ASSERT_EQ(derep.records.size(), 7u);

  const std::string fasta = dir_ + "/derep.fa";
  FILE *f = CreateStdioFile(fasta);
  WriteDerepFasta(f, derep.records);
  CloseStdioFile(f);

  // Rereplication writes one record per read, so the count must equal the sum of all input reads.
  ASSERT_EQ(RunQuietly("vsearch --rereplicate " + fasta + " --output " + dir_ + "/rerep.fa"), 0);
  EXPECT_EQ(CountRecords(dir_ + "/rerep.fa"), size_t(900 + 700 + 40 + 500 + 300 + 250 + 120 + 9));

  ASSERT_EQ(RunQuietly("vsearch --uchime_denovo " + fasta + " --chimeras " + dir_ +
                "/chimeras.fa --nonchimeras " + dir_ + "/kept.fa --sizeout"),
            0);
  // Only the chimera, with 9 reads, should be flagged, and its label must come back with spaces
  // turned to underscores and its size intact.
  const std::vector<FastaRecord> chimeras = ReadFasta(dir_ + "/chimeras.fa");
  ASSERT_EQ(chimeras.size(), 1u);
  EXPECT_EQ(chimeras[0].label, "ch1/parents_sp0_sp3;size=9");
  EXPECT_EQ(CountRecords(dir_ + "/kept.fa"), 6u);
  EXPECT_NE(ReadFile(dir_ + "/kept.fa").find(derep.records[1].label + ";size=740"),
            std::string::npos);
}

}  // namespace
