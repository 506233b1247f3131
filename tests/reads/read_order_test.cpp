#include "reads/read_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace reads;

namespace {

// Every group gives exactly its reads, whatever the shape of the counts
// (zeros, one group, sizes around the tree's powers of two).
TEST(ReadOrder, EachGroupGivesExactlyItsReads) {
  const std::vector<std::vector<uint64_t>> cases = {
      {5}, {0, 3, 0}, {1, 1, 1, 1}, {7, 0, 2, 9, 1, 4, 4, 3},
      {1, 2, 3, 4, 5, 6, 7, 8, 9}, std::vector<uint64_t>(17, 2)};
  for (const std::vector<uint64_t> &counts : cases) {
    ReadOrder order(counts);
    ReadRandom random(1);
    std::vector<uint64_t> seen(counts.size(), 0);
    uint64_t total = 0;
    for (uint64_t c : counts) total += c;
    ASSERT_EQ(order.remaining(), total);
    while (order.remaining() > 0) {
      const size_t group = order.Next(random);
      ASSERT_LT(group, counts.size());
      ++seen[group];
      ASSERT_LE(seen[group], counts[group]) << "group " << group;
    }
    EXPECT_EQ(seen, counts);
  }
}

// Every read left is equally likely next: the group of the k-th read is
// group i with probability count_i / total, at the first draw and half way.
TEST(ReadOrder, NextReadIsAnyReadLeftWithEqualChance) {
  const std::vector<uint64_t> counts = {10, 30, 0, 60};
  constexpr int kTrials = 40000;
  for (int position : {0, 50}) {
    std::vector<long> hits(counts.size(), 0);
    ReadRandom random(99 + position);
    for (int t = 0; t < kTrials; ++t) {
      ReadOrder order(counts);
      for (int k = 0; k < position; ++k) order.Next(random);
      ++hits[order.Next(random)];
    }
    // By symmetry the k-th read of a uniform order has the first's law.
    for (size_t i = 0; i < counts.size(); ++i) {
      const double p = counts[i] / 100.0;
      const double sd = std::sqrt(kTrials * p * (1 - p));
      EXPECT_NEAR(double(hits[i]), kTrials * p, 5 * sd + 1e-9)
          << "group " << i << " at read " << position;
    }
  }
}

}  // namespace
