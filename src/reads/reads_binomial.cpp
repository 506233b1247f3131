#include "reads/reads_binomial.h"

#include <cmath>

#include "util/log.h"

namespace reads {

static constexpr const char *kAssertModule = "reads";

namespace {

// Below this mean, inversion needs few steps and the rejection method's
// hat function is not valid.
constexpr double kInversionMaxMean = 10.0;

// Sequential search: walk k = 0, 1, ... subtracting P(X = k) from a uniform
// until it is used up. P(X = 0) = (1-p)^n comes from log1p, which stays
// accurate for tiny p and huge n, and P(X = k) = P(X = k-1) *
// ((n+1)/k - 1) * p/(1-p). Rounding can leave a sliver of the uniform once
// the terms are exhausted (the term underflows or k passes n); the draw is
// then repeated rather than returning a wrong tail value.
uint64_t BinomialByInversion(uint64_t n, double p, ReadRandom &random) {
  const double odds = p / (1.0 - p);
  const double scaled_odds = (double(n) + 1.0) * odds;
  const double prob_zero = std::exp(double(n) * std::log1p(-p));
  for (;;) {
    double u = random.NextDouble();
    double term = prob_zero;
    uint64_t k = 0;
    while (u > term && term > 0.0 && k < n) {
      u -= term;
      ++k;
      term *= scaled_odds / double(k) - odds;
    }
    if (u <= term) return k;
  }
}

// log(k!) minus its Stirling approximation (k + 1/2) log(k + 1) - (k + 1)
// + log(2 pi) / 2: a table for small k, the asymptotic series beyond.
double StirlingTail(double k) {
  static const double kSmall[10] = {
      0.08106146679532726, 0.04134069595540929, 0.02767792568499834,
      0.02079067210376509, 0.01664469118982119, 0.01387612882307075,
      0.01189670994589177, 0.01041126526197209, 0.009255462182712733,
      0.008330563433362871};
  if (k < 10.0) return kSmall[int(k)];
  const double inv = 1.0 / (k + 1.0);
  const double inv2 = inv * inv;
  return (1.0 / 12.0 - (1.0 / 360.0 - (1.0 / 1260.0) * inv2) * inv2) * inv;
}

// Hörmann's BTRD for mean n p >= 10, p <= 1/2. A uniform pair (u, v)
// under a hat made of a transformed Cauchy-like curve is mapped to k; most
// draws fall in a central box accepted without evaluating anything. The
// rest are accepted or rejected by the exact ratio f(k)/f(m) to the mode,
// computed by a short product near the mode, or else after a cheap squeeze
// by Stirling's formula.
uint64_t BinomialByRejection(uint64_t trials, double p, ReadRandom &random) {
  const double n = double(trials);
  const double q = 1.0 - p;
  const double mode = std::floor((n + 1.0) * p);
  const double odds = p / q;
  const double scaled_odds = (n + 1.0) * odds;
  const double npq = n * p * q;
  const double sd = std::sqrt(npq);
  const double b = 1.15 + 2.53 * sd;
  const double a = -0.0873 + 0.0248 * b + 0.01 * p;
  const double c = n * p + 0.5;
  const double alpha = (2.83 + 5.1 / b) * sd;
  const double v_r = 0.92 - 4.2 / b;
  const double box = 0.86 * v_r;

  for (;;) {
    double v = random.NextDouble();
    double u;
    // Step 1: inside the box the hat lies under the distribution; for a
    // mean of 10 or more the box maps into [0, n].
    if (v <= box) {
      u = v / v_r - 0.43;
      return uint64_t(std::floor((2.0 * a / (0.5 - std::fabs(u)) + b) * u + c));
    }
    // Step 2: a point of the hat outside the box.
    if (v >= v_r) {
      u = random.NextDouble() - 0.5;
    } else {
      u = v / v_r - 0.93;
      u = (u < 0.0 ? -0.5 : 0.5) - u;
      v = random.NextDouble() * v_r;
    }
    // Step 3.0: the candidate; compared in double before any conversion,
    // since the edges of u map to infinities.
    const double us = 0.5 - std::fabs(u);
    const double k = std::floor((2.0 * a / us + b) * u + c);
    if (!(k >= 0.0 && k <= n)) continue;
    v = v * alpha / (a / (us * us) + b);
    const double km = std::fabs(k - mode);
    if (km <= 15.0) {
      // Step 3.1: f(k)/f(mode) by the recurrence of successive ratios.
      double f = 1.0;
      if (mode < k) {
        for (double i = mode + 1.0; i <= k; i += 1.0) f *= scaled_odds / i - odds;
      } else if (mode > k) {
        for (double i = k + 1.0; i <= mode; i += 1.0) v *= scaled_odds / i - odds;
      }
      if (v <= f) return uint64_t(k);
      continue;
    }
    // Step 3.2: squeeze on the log scale by a normal approximation.
    v = std::log(v);
    const double rho =
        (km / npq) * (((km / 3.0 + 0.625) * km + 1.0 / 6.0) / npq + 0.5);
    const double t = -km * km / (2.0 * npq);
    if (v < t - rho) return uint64_t(k);
    if (v > t + rho) continue;
    // Steps 3.3 and 3.4: the exact log ratio through Stirling's formula.
    const double nm = n - mode + 1.0;
    const double h = (mode + 0.5) * std::log((mode + 1.0) / (odds * nm)) +
                     StirlingTail(mode) + StirlingTail(n - mode);
    const double nk = n - k + 1.0;
    if (v <= h + (n + 1.0) * std::log(nm / nk) +
                 (k + 0.5) * std::log(nk * odds / (k + 1.0)) -
                 StirlingTail(k) - StirlingTail(n - k))
      return uint64_t(k);
  }
}

}  // namespace

uint64_t Binomial(uint64_t trials, double p, ReadRandom &random) {
  asserta(p >= 0.0 && p <= 1.0);  // also false for NaN
  asserta(trials < kMaxBinomialTrials);
  if (trials == 0 || p == 0.0) return 0;
  if (p == 1.0) return trials;
  // Both methods want p <= 1/2; the failures of 1 - p are the successes.
  const bool reflect = p > 0.5;
  const double p_low = reflect ? 1.0 - p : p;
  const uint64_t k = double(trials) * p_low < kInversionMaxMean
                         ? BinomialByInversion(trials, p_low, random)
                         : BinomialByRejection(trials, p_low, random);
  return reflect ? trials - k : k;
}

}  // namespace reads
