// The fast paths of QualityChain: the reference's walks (quality_chain.cpp)
// with the same budgets, draws and results. The qualities go a run of one
// quality at a time: within a run of one window the hazard is the same
// every cycle, so the cycles the budget covers are one division.
#include <cstring>

#include "reads/quality_chain.h"

namespace reads {

namespace {

// How many of `cycles` cycles at `hazard` a budget covers: budget /
// hazard, at most `cycles`. The quotient is the budget times the hazard's
// reciprocal, then corrected by one either way (budgets are below 2^37,
// exact as doubles, and the product is off by far less than 1): a
// division per run cost more than the run.
unsigned CoveredCycles(Hazard budget, Hazard hazard, double reciprocal,
                       unsigned cycles) {
  if (hazard > budget) return 0;
  if (hazard == 0 || budget >= hazard * cycles) return cycles;
  Hazard covered = Hazard(double(budget) * reciprocal);
  if (covered * hazard > budget)
    --covered;
  else if ((covered + 1) * hazard <= budget)
    ++covered;
  return unsigned(covered);
}

}  // namespace

void QualityChain::DrawStatesFast(unsigned pair_class, ReadRandom &random,
                                  uint8_t *states) const {
  // The generator in registers, not behind the reference.
  ReadRandom local = random;
  const unsigned cluster_class = ClassOf(pair_class);
  unsigned quality = start_[cluster_class].Draw(local.Next32());
  Hazard budget = DrawBudget(local, logs_);
  states[0] = uint8_t(quality);
  for (unsigned x = 1; x < length_;) {
    // Up to the end of the window, the row and its hazard stay the same.
    const unsigned cycles = window_end_[x] - x;
    const size_t row = Row(cluster_class, window_[x], quality);
    const Hazard hazard = stay_hazard_[row];
    // The row's leaving table is wanted as soon as the run ends, and runs
    // are short: fetch it while the run is measured.
    const char *leaving = reinterpret_cast<const char *>(
        leave_cells_.data() + row * kQualityLevels);
    for (size_t byte = 0; byte < kQualityLevels * sizeof(uint32_t); byte += 64)
      __builtin_prefetch(leaving + byte);
    const unsigned kept =
        CoveredCycles(budget, hazard, stay_reciprocal_[row], cycles);
    // Eight at a time, past the run into the slack (a call to memset per
    // run cost more than the run).
    const uint64_t pattern = uint64_t(quality) * 0x0101010101010101u;
    for (unsigned i = 0; i < kept; i += 8) memcpy(states + x + i, &pattern, 8);
    budget -= Hazard(kept) * hazard;
    x += kept;
    if (kept == cycles) continue;
    quality = Leave(row, local.Next32());
    budget = DrawBudget(local, logs_);
    states[x++] = uint8_t(quality);
  }
  random = local;
}

// The reference's walk with the hazards summed: an error falls where the
// sum passes the budget set after the last error, one add and one compare
// a cycle and no branch a predictor misses (errors are rare).
unsigned QualityChain::ErrorCyclesFast(const uint8_t *states,
                                       ReadRandom &random,
                                       uint32_t *cycles) const {
  ReadRandom local = random;
  unsigned count = 0;
  Hazard summed = 0;
  Hazard limit = DrawBudget(local, logs_);
  for (unsigned x = 0; x < length_; ++x) {
    summed += error_hazard_[states[x]];
    if (summed > limit) {
      cycles[count++] = x;
      limit = summed + DrawBudget(local, logs_);
    }
  }
  random = local;
  return count;
}

}  // namespace reads
