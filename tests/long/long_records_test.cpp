// Records of full ribosomal-operon size: real 16S joined end to end, up to
// 5,000 letters and one past it, so that chimeras of two long parents pass
// the 16-bit kernels' bound and those pairs go to the reference aligner.
// The fast paths and the forced reference must write the same files, and
// every chimera must equal its segments letter for letter, however long.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using namespace testing_support;

constexpr unsigned kRecords = 5;
constexpr unsigned kJoined = 4;  // real 16S per record
constexpr size_t kLongest = 5000;

// Record r joins species r..r+3 of species-12.fa; record 0 keeps all four
// (about 6,000 letters), the others are cut at kLongest.
std::vector<FastaRecord> LongRecords() {
  const std::vector<FastaRecord> Real = ParseFasta(ReadFile(DataPath("species-12.fa")));
  std::vector<FastaRecord> Records;
  for (unsigned r = 0; r < kRecords; ++r) {
    std::string Seq;
    for (unsigned k = 0; k < kJoined; ++k) Seq += Real[(r + k) % Real.size()].Seq;
    if (r > 0) Seq.resize(kLongest);
    Records.push_back({"sp" + std::to_string(r) + "/ab=" + std::to_string(1000 / (r + 1)) +
                           "/name=joined" + std::to_string(r),
                       Seq});
  }
  return Records;
}

struct Outputs {
  int Status = -1;
  std::string Err, Out, Log;
};

Outputs RunOnRecords(const std::string &Input, bool Reference) {
  setenv("MIVRA_REFERENCE", Reference ? "1" : "0", 1);
  const std::string Dir = MakeTempDir();
  const RunResult r = RunMivra({"--input", Input, "--output", "out.fa", "--log", "run.log",
                                "--quiet", "--mivra_iters", "1", "--mivra_nperiter", "4"},
                               Dir);
  unsetenv("MIVRA_REFERENCE");
  return {r.status, r.err, ReadFile(Dir + "/out.fa"),
          LogWithoutTimes(ReadFile(Dir + "/run.log"))};
}

TEST(LongRecords, FastAndReferenceAgreeAndEveryLengthIsExact) {
  const std::vector<FastaRecord> Records = LongRecords();
  std::string Text;
  for (const FastaRecord &R : Records) Text += ">" + R.Label + "\n" + R.Seq + "\n";
  const std::string Input = MakeTempDir() + "/long.fa";
  WriteFile(Input, Text);

  const Outputs Fast = RunOnRecords(Input, false);
  const Outputs Ref = RunOnRecords(Input, true);
  ASSERT_EQ(Fast.Status, 0) << Fast.Err;
  ASSERT_EQ(Ref.Status, 0) << Ref.Err;
  EXPECT_EQ(Fast.Out, Ref.Out);
  EXPECT_EQ(Fast.Log, Ref.Log);

  const CheckSummary Sum = CheckCommunity(Records, Fast.Out);
  EXPECT_EQ(Sum.Species, kRecords);
  EXPECT_EQ(Sum.Chimeras, 4u);
  for (const std::string &e : Sum.Errors) ADD_FAILURE() << e;
  // The species come back whole, and some chimera is longer than the
  // longest pair the 16-bit kernels take (6,379 letters each side).
  size_t LongestChimera = 0;
  for (const FastaRecord &R : ParseFasta(Fast.Out)) {
    if (R.Label.rfind("sp", 0) == 0) {
      const unsigned Index = unsigned(std::stoul(R.Label.substr(2)));
      EXPECT_EQ(R.Seq, Records[Index].Seq) << R.Label;
    } else if (R.Seq.size() > LongestChimera) {
      LongestChimera = R.Seq.size();
    }
  }
  EXPECT_GT(LongestChimera, 6379u);
}

}  // namespace
