// Default-size runs (10 iterations of 256) on the larger bundled data sets,
// checked chimera by chimera. Labelled "long": left out of the sanitizer
// builds.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using namespace testing_support;

// One parameter row. Options are appended after the fixed arguments, and Accepts chooses which
// output file is checked.
struct LongCase {
  const char *Name;
  const char *Input;
  std::vector<std::string> Options;
  bool Accepts;  // an accept window is set
};

// Lets gtest print a failing parameter by its name instead of its raw bytes.
void PrintTo(const LongCase &c, std::ostream *os) { *os << c.Name; }

class DefaultRun : public ::testing::TestWithParam<LongCase> {};

TEST_P(DefaultRun, EveryChimeraMatchesItsSegments) {
  const LongCase &c = GetParam();
  const std::string dir = MakeTempDir();
  std::vector<std::string> args = {"--input", DataPath(c.Input), "--output",
                                   "out.fa", "--accout", "acc.fa", "--log",
                                   "run.log", "--quiet"};
  args.insert(args.end(), c.Options.begin(), c.Options.end());
  RunResult r = RunMivra(args, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<FastaRecord> species = ParseFasta(ReadFile(DataPath(c.Input)));
  const std::string out = ReadFile(dir + "/out.fa");
  const std::string acc = ReadFile(dir + "/acc.fa");
  // The divergence window 80–97 and the count of 50 repeat --mivra_divlo, --mivra_divhi and
  // --mivra_acc, so the check uses the run's own settings.
  if (c.Accepts) {
    // The accept limit ends the run before the final output.
    EXPECT_EQ(out, "");
    CheckSummary sum = CheckAccepted(species, acc, 0, 4294967295u, 80, 97);
    EXPECT_EQ(sum.Chimeras, 50u);
    for (const std::string &e : sum.Errors) ADD_FAILURE() << e;
  } else {
    // Without an accept window nothing goes to acc.fa. Every chimera of 10 iterations × 256 = 2560
    // must appear in out.fa and match its segments.
    EXPECT_EQ(acc, "");
    CheckSummary sum = CheckCommunity(species, out);
    EXPECT_EQ(sum.Chimeras, 10u * 256u);
    for (const std::string &e : sum.Errors) ADD_FAILURE() << e;
  }
}

// The lambda names each instance after LongCase::Name. Names must be valid test identifiers, hence
// the underscores.
INSTANTIATE_TEST_SUITE_P(
    RealData, DefaultRun,
    ::testing::Values(
        LongCase{"species100", "species-100.fa", {}, false},
        LongCase{"v4_200", "v4-200.fa", {}, false},
        LongCase{"species1000_mixedcase", "species-1000-mixedcase.fa", {}, false},
        LongCase{"species100_accept_limit",
                 "species-100.fa",
                 {"--mivra_divlo", "80", "--mivra_divhi", "97", "--mivra_acc",
                  "50"},
                 true}),
    [](const ::testing::TestParamInfo<LongCase> &info) {
      return std::string(info.param.Name);
    });

}  // namespace
