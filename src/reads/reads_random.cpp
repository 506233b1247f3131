/*
 * Derives seeds from a run seed by mixing the salted seed, and finds normal quantiles by 100
 * bisection steps over [-10, 10].
 */
#include "reads/reads_random.h"

#include <cmath>

namespace reads {

uint32_t DeriveSeed(uint32_t randseed, uint32_t salt) {
  return randseed ^ (AvalancheMix(randseed + salt) | 1u);
}

double NormalQuantile(double p) {
  double lo = -10.0, hi = 10.0;
  for (int step = 0; step < 100; ++step) {
    const double mid = 0.5 * (lo + hi);
    // Standard normal CDF at mid through erfc; where it is below p, the quantile lies above mid.
    if (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p)
      lo = mid;
    else
      hi = mid;
  }
  return 0.5 * (lo + hi);
}

uint32_t DeriveReadSeed(uint32_t randseed) {
  return DeriveSeed(randseed, kReadSeedSalt);
}

}  // namespace reads
