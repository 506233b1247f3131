// The bundled data, prepared as raw references, runs through a small
// simulation: the community it grows checks out letter by letter against the
// prepared species. (A default-size run is in tests/long.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "prep_fixtures.h"

namespace {

using namespace prep_testing;

struct SimRow {
  const char *name;
  const char *data;                  // bundled file, read as raw references
  std::vector<std::string> prepare;  // extra --prepare options
  std::vector<std::string> sim;      // extra simulation options
  unsigned species;
  unsigned chimeras;
  // The largest prepared abundance: 1000 unless abundance x length summed
  // over the species would pass 2^30.
  const char *largest;
};

void PrintTo(const SimRow &row, std::ostream *os) { *os << row.name; }

const std::vector<std::string> kSmallRun = {"--mivra_iters", "2", "--mivra_nperiter", "30"};

class PreparedDataSimulates : public ::testing::TestWithParam<SimRow> {};

TEST_P(PreparedDataSimulates, IntoACommunityThatChecksOut) {
  const SimRow &row = GetParam();
  const std::string dir = MakeTempDir();
  std::vector<std::string> prepare = {"--prepare", DataPath(row.data), "--output",
                                      "species.fa", "--quiet"};
  prepare.insert(prepare.end(), row.prepare.begin(), row.prepare.end());
  const RunResult p = RunMivra(prepare, dir);
  ASSERT_EQ(p.status, 0) << p.err;

  std::vector<std::string> sim = {"--input", "species.fa", "--output", "out.fa",
                                  "--quiet"};
  sim.insert(sim.end(), row.sim.begin(), row.sim.end());
  const RunResult s = RunMivra(sim, dir);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.err, "");

  const std::vector<FastaRecord> species = ParseFasta(ReadFile(dir + "/species.fa"));
  ASSERT_EQ(species.size(), row.species);
  double largest = 0, letter_weight = 0;
  for (const FastaRecord &r : species) {
    const double ab = strtod(AbOf(r.Label).c_str(), nullptr);
    largest = std::max(largest, ab);
    letter_weight += ab * double(r.Seq.size());
  }
  EXPECT_EQ(largest, strtod(row.largest, nullptr));
  EXPECT_LE(letter_weight, 1073741824.0 * (1 + 1e-6));
  const CheckSummary check = CheckCommunity(species, ReadFile(dir + "/out.fa"));
  EXPECT_TRUE(check.Errors.empty()) << check.Errors.front();
  EXPECT_EQ(check.Species, row.species);
  EXPECT_EQ(check.Chimeras, row.chimeras);
}

INSTANTIATE_TEST_SUITE_P(
    Bundled, PreparedDataSimulates,
    ::testing::Values(
        // 2,600 references of about 1,480 letters: equal abundances of
        // 2^30 / 3,840,593 letters.
        SimRow{"GoldHalfUniform", "gold16s-first-half.fa", {}, kSmallRun, 2600, 60, "279.577"},
        SimRow{"GoldHalfPowerLaw", "gold16s-first-half.fa",
               {"--abmodel", "powerlaw"}, kSmallRun, 2600, 60, "1000"},
        SimRow{"Species100LogNormal", "species-100.fa",
               {"--abmodel", "lognormal", "--randseed", "9"}, kSmallRun, 100, 60, "1000"}),
    [](const ::testing::TestParamInfo<SimRow> &info) {
      return std::string(info.param.name);
    });

}  // namespace
