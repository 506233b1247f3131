#include "reads/reads_sample.h"

#include <cinttypes>
#include <cmath>

#include "reads/reads_binomial.h"
#include "util/log.h"

namespace reads {

static constexpr const char *kAssertModule = "reads";

std::vector<uint64_t> SampleReads(const std::vector<double> &weights,
                                  uint64_t depth, ReadRandom &random) {
  asserta(depth < kMaxBinomialTrials);
  const size_t count = weights.size();
  // Weight left from each record on, summed from the end: the last record
  // of weight > 0 then gets probability exactly 1, so the counts always add
  // up to depth whatever the rounding of the sums.
  std::vector<double> weight_left(count + 1, 0.0);
  for (size_t i = count; i-- > 0;) {
    const double w = weights[i];
    if (!(w >= 0.0 && std::isfinite(w)))
      Die("Read weight %g of record %zu is not a finite number >= 0", w, i + 1);
    weight_left[i] = w + weight_left[i + 1];
  }
  if (depth > 0 && !(weight_left[0] > 0.0))
    Die("Cannot draw %" PRIu64 " reads: every record has abundance 0", depth);
  if (!std::isfinite(weight_left[0]))
    Die("Read weights add up to more than a double can hold");

  std::vector<uint64_t> reads(count, 0);
  uint64_t reads_left = depth;
  for (size_t i = 0; i < count && reads_left > 0; ++i) {
    if (weights[i] == 0.0) continue;
    // weight_left[i] >= weights[i] by monotone rounding, so p <= 1.
    const double p = weights[i] / weight_left[i];
    reads[i] = Binomial(reads_left, p, random);
    reads_left -= reads[i];
  }
  asserta(reads_left == 0);
  return reads;
}

ReadWeights ChimeraShareWeights(const std::vector<double> &abundances,
                                 const std::vector<bool> &is_chimera,
                                 double share) {
  asserta(abundances.size() == is_chimera.size());
  asserta(share >= 0.0 && share < 1.0);
  ReadWeights result;
  result.weights = abundances;
  double species_total = 0.0, chimera_total = 0.0;
  for (size_t i = 0; i < abundances.size(); ++i)
    (is_chimera[i] ? chimera_total : species_total) += abundances[i];

  if (share > 0.0 && !(chimera_total > 0.0)) {
    result.outcome = ChimeraShareOutcome::kNoChimeraWeight;
    return result;
  }
  if (share > 0.0 && !(species_total > 0.0)) {
    result.outcome = ChimeraShareOutcome::kNoSpeciesWeight;
    return result;
  }
  // factor C / (S + factor C) = share, with C and S the chimeras' and the
  // species' totals.
  const double factor =
      share == 0.0 ? 0.0 : share / (1.0 - share) * (species_total / chimera_total);
  for (size_t i = 0; i < abundances.size(); ++i)
    if (is_chimera[i]) result.weights[i] = abundances[i] * factor;
  return result;
}

}  // namespace reads
