// Sequencing a finished community: how many of `depth` reads each record
// gets, and the weights that give chimeras a chosen share of them.
#pragma once

#include <cstdint>
#include <vector>

#include "reads/reads_random.h"

namespace reads {

// One multinomial draw of `depth` reads over records of the given weights
// (finite, >= 0): record i gets Binomial(reads left, w_i / weight left),
// the weight left being the sum of w_i and every weight after it. The
// counts add up to exactly `depth`; records of weight 0 get 0. The draws
// stop once no read is left. Dies on a negative or non-finite weight, or
// when depth > 0 and every weight is 0.
std::vector<uint64_t> SampleReads(const std::vector<double> &weights,
                                  uint64_t depth, ReadRandom &random);

enum class ChimeraShareOutcome {
  kApplied,           // chimeras expect exactly the share of the reads
  kNoChimeraWeight,   // share > 0 but no chimera has weight: left as is
  kNoSpeciesWeight,   // share > 0 but no species has weight: left as is
};

struct ReadWeights {
  std::vector<double> weights;
  ChimeraShareOutcome outcome = ChimeraShareOutcome::kApplied;
};

// Scales every chimera's abundance by one factor so that the chimeras'
// expected share of the reads is `share` (0 <= share < 1), keeping their
// ratios to one another; species keep their abundances. Share 0 gives the
// chimeras weight 0. When the share cannot be reached (see the outcomes) the
// abundances come back unchanged, so that the caller can warn and go on.
// `is_chimera` has one entry per abundance.
ReadWeights ChimeraShareWeights(const std::vector<double> &abundances,
                                 const std::vector<bool> &is_chimera,
                                 double share);

}  // namespace reads
