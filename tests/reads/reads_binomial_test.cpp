#include "reads/reads_binomial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace reads;

namespace {

struct BinomialCase {
  const char *name;
  uint64_t trials;
  double p;
};

// Each regime: inversion (mean < 10), rejection (mean >= 10), both with
// p reflected above 1/2, the switch between them, and extremes of n and p.
const BinomialCase kCases[] = {
    {"OneTrial", 1, 0.5},
    {"SmallMeanInversion", 20, 0.1},
    {"ReflectedInversion", 50, 0.9},
    {"TinyP_HugeN", 1000000000, 1e-9},
    {"TinyP_MeanNearTen", 1000000000, 9.9e-9},
    {"MeanJustTen", 25, 0.4},
    {"RejectionSmallN", 100, 0.3},
    {"RejectionHalf", 1000, 0.5},
    {"RejectionTailsBeyondFifteen", 1000000, 0.4},
    {"ReflectedRejection", 1000000, 0.7},
    {"BillionHalf", 1000000000, 0.5},
    {"BillionNearOne", 1000000000, 0.999999},
};

double LogPmf(double n, double k, double p) {
  return std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) +
         k * std::log(p) + (n - k) * std::log1p(-p);
}

// Pearson's statistic over bins of consecutive k holding an expected count
// of at least kMinExpected each; values outside the scanned range (8
// standard deviations) join the end bins. Returns {statistic, bins}.
std::pair<double, int> ChiSquare(const std::vector<uint64_t> &draws,
                                 const BinomialCase &c) {
  constexpr double kMinExpected = 20.0;
  const double n = double(c.trials), mean = n * c.p;
  const double sd = std::sqrt(mean * (1.0 - c.p));
  const uint64_t lo = uint64_t(std::max(0.0, std::floor(mean - 8.0 * sd - 10.0)));
  const uint64_t hi = uint64_t(std::min(n, std::ceil(mean + 8.0 * sd + 10.0)));
  std::vector<uint64_t> bin_end;  // last k of each bin
  std::vector<double> expected;
  double pending = 0.0;
  for (uint64_t k = lo; k <= hi; ++k) {
    pending += std::exp(LogPmf(n, double(k), c.p)) * double(draws.size());
    if (pending >= kMinExpected) {
      bin_end.push_back(k);
      expected.push_back(pending);
      pending = 0.0;
    }
  }
  expected.back() += pending;
  bin_end.back() = hi;
  std::vector<double> observed(expected.size(), 0.0);
  for (uint64_t k : draws) {
    const size_t bin = std::lower_bound(bin_end.begin(), bin_end.end(),
                                        std::min(k, hi)) - bin_end.begin();
    observed[bin] += 1.0;
  }
  double statistic = 0.0;
  for (size_t i = 0; i < expected.size(); ++i)
    statistic += (observed[i] - expected[i]) * (observed[i] - expected[i]) / expected[i];
  return {statistic, int(expected.size())};
}

// Chi-square quantile of probability 1 - 1e-6 by the Wilson-Hilferty cube
// approximation, which errs on the large side for few degrees of freedom.
double ChiSquareBound(double df) {
  constexpr double kNormalQuantile = 4.75;
  const double w = 2.0 / (9.0 * df);
  return df * std::pow(1.0 - w + kNormalQuantile * std::sqrt(w), 3.0);
}

// Failures name the case rather than dump its bytes.
void PrintTo(const BinomialCase &c, std::ostream *os) { *os << c.name; }

class BinomialDistributionTest : public ::testing::TestWithParam<BinomialCase> {};

// Seeded, so each case is one fixed sample: bounds near 5 standard
// deviations, far from what an exact sampler produces, close enough to
// catch a wrong hat, squeeze or recurrence.
TEST_P(BinomialDistributionTest, MatchesTheExactDistribution) {
  const BinomialCase &c = GetParam();
  constexpr int kDraws = 200000;
  ReadRandom random(DeriveReadSeed(uint32_t(c.trials) ^ uint32_t(c.p * 1e9)));
  std::vector<uint64_t> draws(kDraws);
  double sum = 0.0;
  for (uint64_t &k : draws) {
    k = Binomial(c.trials, c.p, random);
    ASSERT_LE(k, c.trials);
    sum += double(k);
  }
  const double n = double(c.trials), p = c.p;
  const double mean = sum / kDraws;
  double squares = 0.0;
  for (uint64_t k : draws) squares += (double(k) - mean) * (double(k) - mean);
  const double variance = squares / (kDraws - 1);

  const double true_variance = n * p * (1.0 - p);
  EXPECT_NEAR(mean, n * p, 5.0 * std::sqrt(true_variance / kDraws));
  // Fourth central moment of the binomial: npq (1 + 3 (n - 2) pq).
  const double fourth = true_variance * (1.0 + 3.0 * (n - 2.0) * p * (1.0 - p));
  const double variance_sd = std::sqrt(
      (fourth - true_variance * true_variance + true_variance) / kDraws);
  EXPECT_NEAR(variance, true_variance, 5.0 * variance_sd);

  const auto [statistic, bins] = ChiSquare(draws, c);
  EXPECT_LT(statistic, ChiSquareBound(bins - 1)) << bins << " bins";
}

INSTANTIATE_TEST_SUITE_P(
    Regimes, BinomialDistributionTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<BinomialCase> &info) {
      return std::string(info.param.name);
    });

TEST(Binomial, DegenerateCasesReturnWithoutADraw) {
  const struct {
    uint64_t trials;
    double p;
    uint64_t expected;
  } cases[] = {{0, 0.3, 0}, {0, 1.0, 0}, {10, 0.0, 0}, {10, 1.0, 10},
               {1000000000, 1.0, 1000000000}, {1000000000, 0.0, 0}};
  for (const auto &c : cases) {
    ReadRandom random(7), untouched(7);
    EXPECT_EQ(Binomial(c.trials, c.p, random), c.expected)
        << c.trials << " trials, p " << c.p;
    EXPECT_EQ(random.Next32(), untouched.Next32()) << "a draw was consumed";
  }
}

// The draw order is part of what a seed produces.
TEST(Binomial, FirstValuesForSeedOne) {
  ReadRandom random(1);
  std::vector<uint64_t> values;
  for (int i = 0; i < 4; ++i) values.push_back(Binomial(20, 0.1, random));
  for (int i = 0; i < 4; ++i) values.push_back(Binomial(1000, 0.3, random));
  for (int i = 0; i < 2; ++i) values.push_back(Binomial(1000000000, 0.5, random));
  EXPECT_EQ(values, (std::vector<uint64_t>{3, 2, 1, 2, 257, 322, 300, 294,
                                            499990375, 499976146}));
}

TEST(Binomial, DiesOnAProbabilityOutsideTheUnitInterval) {
  for (double p : {-0.1, 1.5, std::nan("")}) {
    ReadRandom random(1);
    EXPECT_EXIT(Binomial(10, p, random), ::testing::ExitedWithCode(1),
                "assert failed")
        << "p " << p;
  }
}

}  // namespace
