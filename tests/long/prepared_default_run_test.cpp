// A default-size simulation (10 iterations of 256) of data/species-100.fa
// prepared as raw references, checked chimera by chimera. Labelled "long"
// with the other default-size runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using namespace testing_support;

TEST(PreparedDefaultRun, EveryChimeraMatchesItsSegments) {
  const std::string dir = MakeTempDir();
  const RunResult p =
      RunMivra({"--prepare", DataPath("species-100.fa"), "--output", "species.fa",
                "--abmodel", "exponential", "--quiet"},
               dir);
  ASSERT_EQ(p.status, 0) << p.err;
  const RunResult s =
      RunMivra({"--input", "species.fa", "--output", "out.fa", "--quiet"}, dir);
  ASSERT_EQ(s.status, 0) << s.err;
  const std::vector<FastaRecord> species = ParseFasta(ReadFile(dir + "/species.fa"));
  ASSERT_EQ(species.size(), 100u);
  const CheckSummary check = CheckCommunity(species, ReadFile(dir + "/out.fa"));
  EXPECT_TRUE(check.Errors.empty()) << check.Errors.front();
  EXPECT_EQ(check.Species, 100u);
  EXPECT_EQ(check.Chimeras, 2560u);
}

}  // namespace
