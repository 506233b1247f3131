// Whole runs whose summed word weights end just under and just over 2^31:
// under it nothing changes; over it words are picked in double precision,
// the log says so once per such iteration, and the fast index and the
// reference write the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using namespace testing_support;

constexpr char kDoubleLine[] = "past 2^31: picking words in double precision";

// The 12 bundled species, every one with abundance Ab. With the default
// --k and --flank their words weigh 8544 x Ab in all, so 2^31 lies between
// Ab = 251343 and 251344.
std::string SpeciesWithAbundance(unsigned Ab) {
  std::string Text;
  unsigned Index = 0;
  for (const FastaRecord &R : ParseFasta(ReadFile(DataPath("species-12.fa"))))
    Text += ">sp" + std::to_string(Index++) + "/ab=" + std::to_string(Ab) +
            "/name=x\n" + R.Seq + "\n";
  return Text;
}

struct Files {
  std::string Out, Acc, Log, Err;
  int Status = -1;
};

Files RunOn(const std::string &Input, const std::string &Iters, bool Reference) {
  setenv("MIVRA_REFERENCE", Reference ? "1" : "0", 1);
  const std::string Dir = MakeTempDir();
  WriteFile(Dir + "/in.fa", Input);
  const RunResult R = RunMivra(
      {"--input", "in.fa", "--output", "out.fa", "--accout", "acc.fa", "--log",
       "run.log", "--quiet", "--mivra_iters", Iters, "--mivra_nperiter", "8"},
      Dir);
  unsetenv("MIVRA_REFERENCE");
  return Files{ReadFile(Dir + "/out.fa"), ReadFile(Dir + "/acc.fa"),
               LogWithoutTimes(ReadFile(Dir + "/run.log")), R.err, R.status};
}

unsigned CountLines(const std::string &Text, const std::string &Part) {
  unsigned n = 0;
  for (size_t at = Text.find(Part); at != std::string::npos;
       at = Text.find(Part, at + 1))
    ++n;
  return n;
}

struct HeavyCase {
  const char *Name;
  unsigned Ab;
  const char *Iters;
  unsigned DoubleIterations;  // iterations past 2^31
};

void PrintTo(const HeavyCase &c, std::ostream *os) { *os << c.Name; }

class HeavyWeights : public ::testing::TestWithParam<HeavyCase> {
 protected:
  void TearDown() override { unsetenv("MIVRA_REFERENCE"); }
};

TEST_P(HeavyWeights, SameFilesOnBothIndexes) {
  const HeavyCase &c = GetParam();
  const std::string Input = SpeciesWithAbundance(c.Ab);
  const Files Fast = RunOn(Input, c.Iters, false);
  const Files Ref = RunOn(Input, c.Iters, true);
  ASSERT_EQ(Fast.Status, 0) << Fast.Err;
  ASSERT_EQ(Ref.Status, 0) << Ref.Err;
  EXPECT_EQ(Fast.Out, Ref.Out);
  EXPECT_EQ(Fast.Acc, Ref.Acc);
  EXPECT_EQ(Fast.Log, Ref.Log);
  EXPECT_EQ(CountLines(Fast.Log, kDoubleLine), c.DoubleIterations);
  EXPECT_EQ(CountLines(Fast.Log, "ChAbFactor"), unsigned(std::atoi(c.Iters)));
}

// The chimeras of the first iteration push the second one over.
INSTANTIATE_TEST_SUITE_P(
    AroundTheLimit, HeavyWeights,
    ::testing::Values(HeavyCase{"just_under", 251300, "1", 0},
                      HeavyCase{"just_over", 251400, "1", 1},
                      HeavyCase{"crosses_in_second_iteration", 240000, "2", 1},
                      HeavyCase{"far_over", 100000000, "3", 3}),
    [](const ::testing::TestParamInfo<HeavyCase> &info) {
      return std::string(info.param.Name);
    });

}  // namespace
