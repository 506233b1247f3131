// Which species each sample holds and at what abundance: the pure part of a
// multi-sample run. A sample is one PCR tube of the same reference
// community; its abundances are the references' own, with some species left
// out (--shared_pct) and the ranks of the most abundant ones shuffled
// (--permuted_pct). docs/samples.md states the rules as here.
#pragma once

#include <cstdint>
#include <vector>

namespace samples {

// Marks a species a sample does not hold.
constexpr int kAbsent = -1;

struct SamplePlanRequest {
  // The reference abundances, one per species in file order, as the
  // simulation reads them from the labels (all above 0).
  std::vector<float> abundances;
  unsigned samples = 1;
  unsigned shared_pct = 100;   // 0..100
  unsigned permuted_pct = 0;   // 0..100
  uint32_t seed = 0;           // of the plan's own generator (PlanSeed)
};

// For each sample, for each species of the reference: the species whose
// reference abundance it takes in that sample (itself when its rank was
// not shuffled), or kAbsent.
using SampleSources = std::vector<std::vector<int>>;

// The plan, drawn from a generator of its own seeded with `seed`:
//  1. shared = round(species x shared_pct / 100), halves up. When some
//     species are not shared and there are two samples or more, the species
//     are shuffled (Fisher-Yates: for i = 0 .. n-2, j = i + draw % (n - i),
//     swap); the first `shared` of the shuffled order are in every sample,
//     and the one at shuffled position shared + t goes to sample t mod N
//     alone. Otherwise every species is in every sample and nothing is drawn.
//  2. For samples 1 .. N-1 in turn, with present(k) the species sample k
//     holds ranked by reference abundance (largest first, ties by index),
//     the first m = round(present(k) x permuted_pct / 100) are shuffled the
//     same way: the species at rank r takes the abundance of the species the
//     shuffle put at rank r. Sample 0 keeps the reference order (no draw);
//     m < 2 draws nothing.
SampleSources PlanSampleAbundances(const SamplePlanRequest &request);

// round(count x pct / 100), halves rounded up, in whole numbers.
unsigned PercentOf(unsigned count, unsigned pct);

// Seed of the plan's generator for a run seeded with `randseed`:
// randseed XOR (Avalanche(randseed + 0x53414D50 "SAMP") OR 1), Avalanche the
// 32-bit finaliser of reads::DeriveReadSeed.
uint32_t PlanSeed(uint32_t randseed);

// The --randseed sample `index` runs with: randseed XOR
// Avalanche(index x 0x9E3779B9). Avalanche(0) is 0, so sample 0 runs with
// --randseed itself; distinct indexes give distinct seeds (both steps are
// one-to-one modulo 2^32).
uint32_t SampleSeed(uint32_t randseed, unsigned index);

}  // namespace samples
