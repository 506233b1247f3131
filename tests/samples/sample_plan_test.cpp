// The plan of a multi-sample run: which species each sample holds and whose
// abundance each takes, checked against the rules docs/samples.md states,
// and the shuffles against the uniform distribution they promise.
#include "samples/sample_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

using samples::kAbsent;
using samples::PlanSampleAbundances;
using samples::SamplePlanRequest;
using samples::SampleSources;

// Abundances 1 .. n in a scrambled order, all distinct, so that ranks are
// unambiguous.
std::vector<float> Abundances(unsigned n) {
  std::vector<float> ab(n);
  for (unsigned i = 0; i < n; ++i) ab[i] = float((i * 7u) % n + 1u);
  return ab;
}

SamplePlanRequest Request(unsigned n, unsigned samples, unsigned shared,
                          unsigned permuted, uint32_t seed) {
  SamplePlanRequest request;
  request.abundances = Abundances(n);
  request.samples = samples;
  request.shared_pct = shared;
  request.permuted_pct = permuted;
  request.seed = seed;
  return request;
}

TEST(SamplePlan, PercentOfRoundsHalvesUp) {
  const struct {
    unsigned count, pct, expected;
  } cases[] = {{12, 50, 6}, {12, 100, 12}, {12, 0, 0},   {5, 50, 3},
               {5, 10, 1},  {5, 9, 0},     {3, 50, 2},   {1, 49, 0},
               {1, 50, 1},  {200, 33, 66}, {4294967295u, 100, 4294967295u}};
  for (const auto &c : cases)
    EXPECT_EQ(samples::PercentOf(c.count, c.pct), c.expected)
        << c.count << " x " << c.pct << "%";
}

// The defaults give every sample the reference itself, whatever the seed.
TEST(SamplePlan, DefaultsKeepEverySampleTheReference) {
  for (uint32_t seed : {0u, 1u, 99u}) {
    const SampleSources plan = PlanSampleAbundances(Request(12, 4, 100, 0, seed));
    ASSERT_EQ(plan.size(), 4u);
    for (const std::vector<int> &sources : plan)
      for (int i = 0; i < 12; ++i) EXPECT_EQ(sources[i], i);
  }
}

// Shared species are in every sample, each other species in exactly one,
// dealt in turn so that the counts differ by at most one.
TEST(SamplePlan, SharedSpeciesInEverySampleTheRestInOne) {
  const struct {
    unsigned n, samples, shared_pct;
  } cases[] = {{12, 3, 50}, {100, 8, 30}, {10, 4, 0}, {7, 2, 90}, {5, 1, 0}};
  for (const auto &c : cases) {
    for (uint32_t seed = 0; seed < 20; ++seed) {
      const SampleSources plan =
          PlanSampleAbundances(Request(c.n, c.samples, c.shared_pct, 0, seed));
      unsigned shared = 0;
      std::vector<unsigned> own(c.samples, 0);
      for (unsigned i = 0; i < c.n; ++i) {
        unsigned holders = 0, holder = 0;
        for (unsigned k = 0; k < c.samples; ++k)
          if (plan[k][i] != kAbsent) {
            EXPECT_EQ(plan[k][i], int(i));  // nothing permuted
            ++holders;
            holder = k;
          }
        if (holders == c.samples) {
          ++shared;
        } else {
          ASSERT_EQ(holders, 1u) << "species " << i;
          ++own[holder];
        }
      }
      const unsigned expected_shared =
          c.samples == 1 ? c.n : unsigned(std::floor(c.n * c.shared_pct / 100.0 + 0.5));
      EXPECT_EQ(shared, expected_shared) << c.n << " species, seed " << seed;
      const auto [low, high] = std::minmax_element(own.begin(), own.end());
      EXPECT_LE(*high - *low, 1u);
    }
  }
}

// Sample 0 keeps the reference; in the others only the top m species by
// reference abundance trade abundances, among themselves.
TEST(SamplePlan, PermutationMovesOnlyTheTopRanks) {
  const unsigned n = 20;
  for (unsigned permuted : {0u, 10u, 25u, 50u, 100u}) {
    const SampleSources plan = PlanSampleAbundances(Request(n, 5, 100, permuted, 7));
    const std::vector<float> ab = Abundances(n);
    const unsigned top = unsigned(std::floor(n * permuted / 100.0 + 0.5));
    for (unsigned i = 0; i < n; ++i) EXPECT_EQ(plan[0][i], int(i));
    for (unsigned k = 1; k < plan.size(); ++k) {
      std::multiset<float> given, own;
      for (unsigned i = 0; i < n; ++i) {
        // Abundances are n .. 1: rank r holds abundance n - r.
        const bool in_top = ab[i] > float(n - top);
        if (!in_top) {
          EXPECT_EQ(plan[k][i], int(i)) << "sample " << k << " species " << i;
          continue;
        }
        ASSERT_NE(plan[k][i], kAbsent);
        EXPECT_GT(ab[plan[k][i]], float(n - top));
        given.insert(ab[plan[k][i]]);
        own.insert(ab[i]);
      }
      EXPECT_EQ(given, own) << "sample " << k;
    }
  }
}

// With some species not shared, the ranks are those of each sample's own
// species.
TEST(SamplePlan, PermutationRanksTheSamplesOwnSpecies) {
  const SampleSources plan = PlanSampleAbundances(Request(30, 3, 40, 30, 11));
  const std::vector<float> ab = Abundances(30);
  for (unsigned k = 1; k < 3; ++k) {
    std::vector<float> held;
    for (unsigned i = 0; i < 30; ++i)
      if (plan[k][i] != kAbsent) held.push_back(ab[i]);
    std::sort(held.rbegin(), held.rend());
    const unsigned top = unsigned(std::floor(held.size() * 0.3 + 0.5));
    for (unsigned i = 0; i < 30; ++i) {
      if (plan[k][i] == kAbsent) continue;
      if (ab[i] < held[top - 1]) EXPECT_EQ(plan[k][i], int(i));
      else EXPECT_GE(ab[plan[k][i]], held[top - 1]);
    }
  }
}

// Chi-square quantile of probability 1 - 1e-6 (Wilson-Hilferty), as in
// the read tests.
double ChiSquareBound(double df) {
  constexpr double kNormalQuantile = 4.75;
  const double w = 2.0 / (9.0 * df);
  return df * std::pow(1.0 - w + kNormalQuantile * std::sqrt(w), 3.0);
}

double ChiSquare(const std::map<std::vector<int>, unsigned> &seen,
                 unsigned outcomes, unsigned trials) {
  const double expected = double(trials) / outcomes;
  double statistic = 0.0;
  for (const auto &entry : seen)
    statistic += (entry.second - expected) * (entry.second - expected) / expected;
  // Outcomes never seen count in full.
  statistic += double(outcomes - seen.size()) * expected;
  return statistic;
}

// Every order of the top 3 species is equally likely in a sample, and
// every choice of 2 shared species of 5 is equally likely.
TEST(SamplePlan, ShufflesAreUniform) {
  constexpr unsigned kTrials = 12000;
  std::map<std::vector<int>, unsigned> orders, shared_sets;
  for (uint32_t seed = 0; seed < kTrials; ++seed) {
    const SampleSources permuted = PlanSampleAbundances(Request(6, 2, 100, 50, seed));
    // The top 3 of abundances 1 .. 6 are those above 3.
    std::vector<int> order;
    for (int i = 0; i < 6; ++i)
      if (Abundances(6)[i] > 3.0f) order.push_back(permuted[1][i]);
    ++orders[order];
    const SampleSources split = PlanSampleAbundances(Request(5, 3, 40, 0, seed));
    std::vector<int> shared;
    for (int i = 0; i < 5; ++i)
      if (split[0][i] != kAbsent && split[1][i] != kAbsent) shared.push_back(i);
    ++shared_sets[shared];
  }
  EXPECT_EQ(orders.size(), 6u);
  EXPECT_LT(ChiSquare(orders, 6, kTrials), ChiSquareBound(5));
  EXPECT_EQ(shared_sets.size(), 10u);
  EXPECT_LT(ChiSquare(shared_sets, 10, kTrials), ChiSquareBound(9));
}

TEST(SampleSeeds, SampleZeroRunsWithTheSeedAndOthersDiffer) {
  for (uint32_t randseed : {0u, 1u, 4294967295u}) {
    EXPECT_EQ(samples::SampleSeed(randseed, 0), randseed);
    EXPECT_NE(samples::PlanSeed(randseed), randseed);
    std::set<uint32_t> seeds;
    for (unsigned k = 0; k < 10000; ++k)
      seeds.insert(samples::SampleSeed(randseed, k));
    EXPECT_EQ(seeds.size(), 10000u);
  }
  // The documented formula, worked by hand for randseed 1, sample 1:
  // 1 x 0x9E3779B9 through the finaliser, XOR 1.
  uint32_t h = 0x9E3779B9u;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  EXPECT_EQ(samples::SampleSeed(1, 1), 1u ^ h);
}

}  // namespace
