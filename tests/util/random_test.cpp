/*
 * Pins the generator's outputs for fixed seeds and checks that reseeding, or saving and restoring
 * RandomState, reproduces the same draws. The state is five 32-bit words, x1 to x4 plus a carry.
 * The expected numbers are fixed constants, so any change to the step or the seeding shows up as a
 * failure.
 */
#include "util/random.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Readable failure messages for state comparisons.
static void PrintTo(const RandomState &s, std::ostream *os) {
  *os << "{x1 " << s.x1 << ", x2 " << s.x2 << ", x3 " << s.x3 << ", x4 " << s.x4
      << ", carry " << s.carry << "}";
}

namespace {

TEST(Random, FirstOutputsForSeedZero) {
  SeedRandom(0);
  std::vector<uint32_t> outputs;
  for (int i = 0; i < 5; ++i) outputs.push_back(Random32());
  EXPECT_EQ(outputs, (std::vector<uint32_t>{2659166415u, 452633679u, 935729111u,
                                            3429393681u, 106113418u}));
}

TEST(Random, FirstOutputForSeedOne) {
  SeedRandom(1);
  EXPECT_EQ(Random32(), 3038371955u);
}

TEST(Random, ReseedingRepeatsTheSequence) {
  SeedRandom(12345);
  uint32_t first = Random32(), second = Random32();
  SeedRandom(12345);
  EXPECT_EQ(Random32(), first);
  EXPECT_EQ(Random32(), second);
}

TEST(Random, RestoringTheStateRepeatsTheDraws) {
  SeedRandom(77);
  for (int i = 0; i < 3; ++i) Random32();
  const RandomState saved = GetRandomState();
  std::vector<uint32_t> first;
  for (int i = 0; i < 6; ++i) first.push_back(Random32());
  EXPECT_NE(GetRandomState(), saved);

  // Reseeding and drawing in between proves that SetRandomState replaces the whole state rather
  // than merging with it.
  SeedRandom(5);  // anything in between is forgotten
  Random32();
  SetRandomState(saved);
  EXPECT_EQ(GetRandomState(), saved);
  std::vector<uint32_t> again;
  for (int i = 0; i < 6; ++i) again.push_back(Random32());
  EXPECT_EQ(again, first);
}

TEST(Random, StateAfterSeedingZero) {
  // The affine form of the seeding, then 100 discarded steps.
  SeedRandom(0);
  RandomState expected;
  expected.x1 = 2531105853u;
  expected.x2 = 3989110284u;
  expected.x3 = 2222380191u;
  expected.x4 = 2165923046u;
  expected.carry = 1345953809u;
  // Loading these five words and drawing 100 times must equal SeedRandom(0). Seeding therefore
  // sets this affine state and then throws away 100 outputs.
  SetRandomState(expected);
  for (int draw = 0; draw < 100; ++draw) Random32();
  const RandomState warmed = GetRandomState();
  SeedRandom(0);
  EXPECT_EQ(GetRandomState(), warmed);
  // This matches the first value in FirstOutputsForSeedZero.
  EXPECT_EQ(Random32(), 2659166415u);
}

// Seeding may put any 32-bit value in the carry; every step brings it
// below 2^31 again.
TEST(Random, CarryStaysBelowTwoToThe31) {
  // The extreme seeds put large values into the carry. ASSERT stops at the first draw that breaks
  // the bound instead of reporting up to 10000 failures.
  for (uint32_t seed : {0u, 1u, 7u, 0xFFFFFFFFu, 0x80000000u}) {
    SeedRandom(seed);
    for (int draw = 0; draw < 10000; ++draw) {
      Random32();
      ASSERT_LT(GetRandomCarryForTest(), 0x80000000u)
          << "seed " << seed << " draw " << draw;
    }
  }
}

}  // namespace
