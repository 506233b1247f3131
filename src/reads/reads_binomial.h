// Exact binomial variates over the read generator. The standard library's
// distributions are not used: their results differ between libraries, and
// the reads of a seed must not.
#pragma once

#include <cstdint>

#include "reads/reads_random.h"

namespace reads {

// Largest trial count: every count below 2^53 is exact as a double.
constexpr uint64_t kMaxBinomialTrials = uint64_t(1) << 53;

// One draw of the number of successes in `trials` independent trials of
// probability `p`. p = 0 and trials = 0 give 0 and p = 1 gives `trials`,
// all without a draw. Mean below 10 (after reflecting p > 1/2 to 1 - p):
// sequential inversion from 0; otherwise the transformed rejection with
// decomposition of Hörmann (1993). Both are exact up to the rounding of
// double arithmetic. Dies unless 0 <= p <= 1 and trials < 2^53.
uint64_t Binomial(uint64_t trials, double p, ReadRandom &random);

}  // namespace reads
