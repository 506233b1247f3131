/*
 * Draws the per-sample plan from one MWC generator. Step 1 assigns the unshared species to
 * samples, and step 2 permutes the top-ranked abundances of each sample after the first. Both
 * steps draw from the same generator in a fixed order (the species shuffle, then samples 1, 2,
 * ...), so reordering calls or adding a draw changes every later plan. PlanSeed and SampleSeed
 * derive the plan's seed and each sample run's seed from --randseed.
 */
#include "samples/sample_plan.h"

#include <algorithm>
#include <numeric>

#include "util/log.h"
#include "util/random.h"

static constexpr const char *kAssertModule = "sample_plan";

namespace samples {

namespace {

constexpr uint32_t kPlanSeedSalt = 0x53414D50u;  // "SAMP"
// 2^32 divided by the golden ratio: odd, so index x it is one-to-one.
constexpr uint32_t kIndexSpread = 0x9E3779B9u;
constexpr unsigned kWholePct = 100;



// Fisher-Yates over the whole vector, one draw per position but the last.
void Shuffle(std::vector<unsigned> &items, MwcState &random) {
  const size_t n = items.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    // j is drawn from i to n-1; an n of 0 or 1 draws nothing.
    const size_t j = i + MwcNext(random) % (n - i);
    std::swap(items[i], items[j]);
  }
}

// Step 1: which samples hold each species (-1: every sample).
std::vector<int> OwnerOfEachSpecies(const SamplePlanRequest &request,
                                    MwcState &random) {
  const unsigned n = unsigned(request.abundances.size());
  std::vector<int> owner(n, -1);
  const unsigned shared = PercentOf(n, request.shared_pct);
  if (shared == n || request.samples < 2) return owner;
  std::vector<unsigned> order(n);
  std::iota(order.begin(), order.end(), 0u);
  Shuffle(order, random);
  // Example: 10 species at shared_pct 60 share 6, and with 3 samples, shuffled positions 6 to 9 go
  // to samples 0, 1, 2 and 0.
  for (unsigned t = 0; shared + t < n; ++t)
    owner[order[shared + t]] = int(t % request.samples);
  return owner;
}

// Step 2 for one sample: the ranks of its most abundant species shuffled.
void PermuteTopRanks(const SamplePlanRequest &request, std::vector<int> &sources,
                     MwcState &random) {
  std::vector<unsigned> ranked;
  for (unsigned i = 0; i < sources.size(); ++i)
    if (sources[i] != kAbsent) ranked.push_back(i);
  const std::vector<float> &ab = request.abundances;
  // stable_sort keeps equal abundances in index order, so ties rank the lower index first.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [&ab](unsigned a, unsigned b) { return ab[a] > ab[b]; });
  const unsigned top = PercentOf(unsigned(ranked.size()), request.permuted_pct);
  if (top < 2) return;
  std::vector<unsigned> shuffled(ranked.begin(), ranked.begin() + top);
  Shuffle(shuffled, random);
  // Example: ranked {4, 1, 7}, all permuted and shuffled to {7, 4, 1}, gives species 4 the
  // abundance of 7, species 1 that of 4, and species 7 that of 1.
  for (unsigned r = 0; r < top; ++r) sources[ranked[r]] = int(shuffled[r]);
}

}  // namespace

unsigned PercentOf(unsigned count, unsigned pct) {
  asserta(pct <= kWholePct);
  // Example: PercentOf(7, 50) = (350 + 50) / 100 = 4. The 64-bit product keeps large counts from
  // overflowing.
  return unsigned((uint64_t(count) * pct + kWholePct / 2) / kWholePct);
}

uint32_t PlanSeed(uint32_t randseed) {
  // OR 1 makes the mixed value odd, which flips randseed's low bit, so the plan seed never equals
  // randseed, the run seed of sample 0.
  return randseed ^ (AvalancheMix(randseed + kPlanSeedSalt) | 1u);
}

uint32_t SampleSeed(uint32_t randseed, unsigned index) {
  return randseed ^ AvalancheMix(index * kIndexSpread);
}

SampleSources PlanSampleAbundances(const SamplePlanRequest &request) {
  asserta(request.samples >= 1);
  MwcState random = MwcSeeded(request.seed);
  const std::vector<int> owner = OwnerOfEachSpecies(request, random);
  const unsigned n = unsigned(owner.size());
  SampleSources plan(request.samples, std::vector<int>(n, kAbsent));
  for (unsigned k = 0; k < request.samples; ++k) {
    for (unsigned i = 0; i < n; ++i)
      if (owner[i] < 0 || unsigned(owner[i]) == k) plan[k][i] = int(i);
    // Sample 0 is never permuted. Ownership is filled in before permuting, so only the species a
    // sample holds are ranked.
    if (k > 0) PermuteTopRanks(request, plan[k], random);
  }
  return plan;
}

}  // namespace samples
