/*
 * Random draws for the cycle engine, all taken from Random32. Binomial mirrors a chance above 1/2
 * onto the smaller tail before inverting. Poisson inverts below kPoissonExact and otherwise rounds
 * a normal draw.
 */
#include "pcr/pcr_random.h"

#include <algorithm>
#include <cmath>

#include "util/random.h"

namespace pcr {

namespace {

constexpr double kTwoTo32 = 4294967296.0;

// Inversion of a binomial with p at most 1/2: the expected work is n p.
uint64_t BinomialSmallP(uint64_t n, double p) {
  if (n == 0 || p <= 0.0) return 0;
  const double q = 1.0 - p;
  const double ratio = p / q;
  // Starts at P(0) = q^n, and each step gives P(k+1): with n = 2 and p = 0.25 that is 0.5625, then
  // 0.375, then 0.0625.
  double probability = std::pow(q, double(n));
  double u = Uniform01();
  uint64_t k = 0;
  while (u > probability && k < n) {
    u -= probability;
    probability *= ratio * double(n - k) / double(k + 1);
    ++k;
  }
  return k;
}

}  // namespace

// The half keeps u strictly inside (0, 1), from 2^-33 to 1 - 2^-33, so log(u1) below stays finite.
double Uniform01() { return (double(Random32()) + 0.5) / kTwoTo32; }

uint64_t Binomial(uint64_t n, double p) {
  if (p >= 1.0) return n;
  if (p <= 0.5) return BinomialSmallP(n, p);
  return n - BinomialSmallP(n, 1.0 - p);
}

uint64_t Poisson(double mean) {
  if (!(mean > 0.0)) return 0;
  if (mean < kPoissonExact) {
    double probability = std::exp(-mean);
    double u = Uniform01();
    uint64_t k = 0;
    // Also stops once the chance underflows to zero.
    while (u > probability && probability > 0.0) {
      u -= probability;
      ++k;
      probability *= mean / double(k);
    }
    return k;
  }
  // Box-Muller from two draws.
  const double u1 = Uniform01(), u2 = Uniform01();
  const double normal =
      std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
  const double value = std::floor(mean + std::sqrt(mean) * normal + 0.5);
  return value > 0.0 ? uint64_t(value) : 0;
}

uint32_t PickCumulative(const double *cumulative, uint32_t count) {
  // upper_bound returns the first entry above target, so an entry equal to the one before it, a
  // zero weight, is never picked.
  const double target = Uniform01() * cumulative[count - 1];
  const double *found = std::upper_bound(cumulative, cumulative + count, target);
  return std::min(uint32_t(found - cumulative), count - 1);
}

}  // namespace pcr
