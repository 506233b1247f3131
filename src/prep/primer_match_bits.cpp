// The bit-parallel primer scan: shift-and over the reference, one letter a
// step, with the substitution states of Wu and Manber. Two patterns share a
// 64-bit word (each in its own 32 bits) and both words advance in the same
// loop, so the four patterns cost two word updates per letter and
// substitution allowed. Plain C++: no instruction-set flags needed.
#include "prep/primer_match.h"

namespace {

// Bit i of pattern h in D[j] after letter t means: pattern positions 0..i
// fit the letters t-i..t with at most j substitutions, none of them at a
// 3' position. A letter moves every prefix one position on:
//   D[j] = ((D[j] << 1 | start) & fits(letter))           the letter fits
//        | ((D[j-1] << 1 | start) & substitutable)      or costs one more
// A pattern's top bit shifts into the next pattern's start bit, which is
// set anyway, and out of the word's top: the patterns never mix.
template <unsigned K>
struct PackedState {
  uint64_t D[K + 1] = {};

  void Step(const PackedPatterns &P, uint64_t Fits) {
    for (unsigned j = K; j > 0; --j)
      D[j] = (((D[j] << 1) | P.StartBits) & Fits) |
             (((D[j - 1] << 1) | P.StartBits) & P.SubstitutableBits);
    D[0] = ((D[0] << 1) | P.StartBits) & Fits;
  }

  // The sites ending at letter t, each with its fewest substitutions.
  void Report(const PackedPatterns &P, unsigned t, PrimerSites &Sites) const {
    for (unsigned h = 0; h < 2; ++h) {
      const uint64_t Final =
          uint64_t(1) << (h * kPackedPatternBits + P.Lengths[h] - 1);
      if ((D[K] & Final) == 0) continue;
      unsigned j = 0;
      while ((D[j] & Final) == 0) ++j;
      Sites.Of[P.Roles[h]].push_back({t + 1 - P.Lengths[h], j});
    }
  }
};

template <unsigned K>
void ScanPacked(const char *Seq, unsigned L, const PrimerScan &Patterns,
                PrimerSites &Sites) {
  const PackedPatterns &Given = Patterns.Packed[0];
  const PackedPatterns &Other = Patterns.Packed[1];
  PackedState<K> OnGiven, OnOther;
  for (unsigned t = 0; t < L; ++t) {
    const unsigned char Letter = (unsigned char)Seq[t];
    OnGiven.Step(Given, Given.LetterBits[Letter]);
    OnOther.Step(Other, Other.LetterBits[Letter]);
    // One test per letter: a site is rare.
    if (((OnGiven.D[K] & Given.FinalBits) | (OnOther.D[K] & Other.FinalBits)) == 0)
      continue;
    OnGiven.Report(Given, t, Sites);
    OnOther.Report(Other, t, Sites);
  }
}

}  // namespace

// One instance per substitution budget, so each loop is unrolled.
static_assert(kMaxPrimerDiffs == 5, "one case below per budget");

bool FindSitesBitParallel(const char *Seq, unsigned L, const PrimerScan &Scan,
                          PrimerSites &Sites) {
  if (!Scan.Packable) return false;
  Sites.Clear();
  switch (Scan.MaxDiffs) {
    case 0: ScanPacked<0>(Seq, L, Scan, Sites); return true;
    case 1: ScanPacked<1>(Seq, L, Scan, Sites); return true;
    case 2: ScanPacked<2>(Seq, L, Scan, Sites); return true;
    case 3: ScanPacked<3>(Seq, L, Scan, Sites); return true;
    case 4: ScanPacked<4>(Seq, L, Scan, Sites); return true;
    case 5: ScanPacked<5>(Seq, L, Scan, Sites); return true;
    default: return false;
  }
}
