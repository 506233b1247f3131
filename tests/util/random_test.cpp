#include "util/random.h"

#include <gtest/gtest.h>

#include <vector>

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

// Seeding may put any 32-bit value in the carry; every step brings it
// below 2^31 again.
TEST(Random, CarryStaysBelowTwoToThe31) {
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
