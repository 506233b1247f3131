// The draws of the cycle engine, all from the run's one generator
// (util/random.h), in program order, so that a seed gives the same tube.
#pragma once

#include <cstdint>

namespace pcr {

// Uniform in (0, 1): one draw.
double Uniform01();

// Successes of n trials of chance p, exactly (inversion on the smaller of
// the two tails); meant for the small counts the engine draws, n up to a
// few thousand.
uint64_t Binomial(uint64_t n, double p);

// Events of a Poisson process with this mean: inversion below kPoissonExact,
// the normal approximation (rounded, never negative) above, where its error
// is far below the spread of the count.
uint64_t Poisson(double mean);
constexpr double kPoissonExact = 64.0;

// Index drawn from cumulative weights (non-decreasing, last one the total,
// above 0): one draw, binary search.
uint32_t PickCumulative(const double *cumulative, uint32_t count);

}  // namespace pcr
