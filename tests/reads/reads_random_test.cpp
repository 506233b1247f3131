#include "reads/reads_random.h"

#include <gtest/gtest.h>

#include <vector>

using namespace reads;

namespace {

// The process generator's published outputs for seed 0: the read generator
// runs the same recurrence and seeding.
TEST(ReadRandom, RepeatsTheProcessGeneratorsSequenceForASeed) {
  ReadRandom random(0);
  std::vector<uint32_t> outputs;
  for (int i = 0; i < 5; ++i) outputs.push_back(random.Next32());
  EXPECT_EQ(outputs, (std::vector<uint32_t>{2659166415u, 452633679u, 935729111u,
                                            3429393681u, 106113418u}));
}

// High 27 bits of 2659166415 and high 26 bits of 452633679.
TEST(ReadRandom, DoubleJoinsTwoDrawsIntoFiftyThreeBits) {
  ReadRandom random(0);
  EXPECT_EQ(random.NextDouble(), (83098950.0 * 67108864.0 + 7072401.0) * 0x1.0p-53);
}

TEST(ReadRandom, DoublesStayInTheHalfOpenUnitInterval) {
  ReadRandom random(42);
  double sum = 0.0;
  constexpr int kDraws = 1000000;
  for (int i = 0; i < kDraws; ++i) {
    const double u = random.NextDouble();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    sum += u;
  }
  // Standard deviation of the mean: sqrt(1/12 / 1e6) ~ 2.9e-4.
  EXPECT_NEAR(sum / kDraws, 0.5, 1.5e-3);
}

TEST(DeriveReadSeed, PinnedValues) {
  EXPECT_EQ(DeriveReadSeed(0), 0x60EDBE6Bu);
  EXPECT_EQ(DeriveReadSeed(1), 0xDE65EAB6u);
  EXPECT_EQ(DeriveReadSeed(0xFFFFFFFFu), 0x85A70B4Cu);
}

// The lowest bit always flips, so the reads never rerun --randseed's stream.
TEST(DeriveReadSeed, NeverReturnsItsInput) {
  for (uint32_t seed = 0; seed < 100000; ++seed)
    ASSERT_NE(DeriveReadSeed(seed), seed) << "randseed " << seed;
  for (uint32_t seed : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
    EXPECT_NE(DeriveReadSeed(seed), seed) << "randseed " << seed;
}

}  // namespace
