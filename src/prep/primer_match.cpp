/*
 * Builds the four search patterns of a primer pair and packs them two to a 64-bit word for the
 * bit-parallel scan. Sites are then found either by that scan or by a plain position-by-position
 * search. MakePrimerScan must run first, since both searches read only the PrimerScan it returns.
 * FindPrimerSites chooses between them and falls back to the plain search whenever the packed scan
 * declines.
 */
#include "prep/primer_match.h"

#include "util/log.h"
#include "util/reference_mode.h"

static constexpr const char *kAssertModule = "prep";

namespace {

// A primer read 5' to 3' has its 3' end last; its reverse complement has it
// first.
PrimerPattern MakePattern(const std::string &Code, bool ThreePrimeLast,
                          unsigned ThreePrimeExact) {
  PrimerPattern P;
  P.Code = Code;
  const unsigned L = unsigned(Code.size());
  // Clamped to the primer's length. With L = 20 and 3 exact bases, the block is [17, 20) when the
  // 3' end is last and [0, 3) for a reverse complement; a 2-letter primer is exact throughout.
  const unsigned Exact = ThreePrimeExact < L ? ThreePrimeExact : L;
  P.ExactBegin = ThreePrimeLast ? L - Exact : 0;
  P.ExactEnd = ThreePrimeLast ? L : Exact;
  return P;
}

// Bit h * 32 + i of LetterBits[c] says whether byte c fits position i of
// pattern h. Bytes that are not letters never occur in a reference read.
void PackPatterns(const PrimerPattern &First, PatternRole FirstRole,
                  const PrimerPattern &Second, PatternRole SecondRole,
                  PackedPatterns &Packed) {
  uint8_t BaseOfByte[256];
  for (unsigned c = 0; c < 256; ++c) BaseOfByte[c] = ReferenceBase(char(c));
  const PrimerPattern *Patterns[2] = {&First, &Second};
  Packed.Roles[0] = FirstRole;
  Packed.Roles[1] = SecondRole;
  for (unsigned h = 0; h < 2; ++h) {
    const PrimerPattern &P = *Patterns[h];
    // Packable guarantees 1 <= L <= 32, so bit Offset + L - 1 stays within pattern h's half of the
    // word.
    const unsigned Offset = h * kPackedPatternBits;
    const unsigned L = unsigned(P.Code.size());
    Packed.Lengths[h] = L;
    // Every field is OR-ed in, so Packed must start zeroed, as a fresh PrimerScan's does.
    Packed.StartBits |= uint64_t(1) << Offset;
    Packed.FinalBits |= uint64_t(1) << (Offset + L - 1);
    for (unsigned i = 0; i < L; ++i) {
      const uint64_t Bit = uint64_t(1) << (Offset + i);
      if (i < P.ExactBegin || i >= P.ExactEnd) Packed.SubstitutableBits |= Bit;
      const uint8_t Bases = IupacBases(P.Code[i]);
      const bool Any = P.Code[i] == 'N';
      for (unsigned c = 0; c < 256; ++c)
        if (Any || (Bases & BaseOfByte[c]) != 0) Packed.LetterBits[c] |= Bit;
    }
  }
}

}  // namespace

PrimerScan MakePrimerScan(const PrimerPair &Pair, unsigned MaxDiffs,
                          unsigned ThreePrimeExact) {
  asserta(MaxDiffs <= kMaxPrimerDiffs);
  PrimerScan Scan;
  Scan.MaxDiffs = MaxDiffs;
  Scan.Patterns[kForward] = MakePattern(Pair.Forward, true, ThreePrimeExact);
  Scan.Patterns[kReverseRc] =
      MakePattern(ReverseComplement(Pair.Reverse), false, ThreePrimeExact);
  Scan.Patterns[kReverse] = MakePattern(Pair.Reverse, true, ThreePrimeExact);
  Scan.Patterns[kForwardRc] =
      MakePattern(ReverseComplement(Pair.Forward), false, ThreePrimeExact);
  Scan.Packable = true;
  // One pattern that is empty or longer than 32 letters turns packing off for all four, and the
  // bit-parallel scan then declines.
  for (const PrimerPattern &P : Scan.Patterns)
    if (P.Code.empty() || P.Code.size() > kPackedPatternBits) Scan.Packable = false;
  if (Scan.Packable) {
    PackPatterns(Scan.Patterns[kForward], kForward, Scan.Patterns[kReverseRc],
                 kReverseRc, Scan.Packed[0]);
    PackPatterns(Scan.Patterns[kReverse], kReverse, Scan.Patterns[kForwardRc],
                 kForwardRc, Scan.Packed[1]);
  }
  return Scan;
}

bool FindSitesPlain(const char *Seq, unsigned L, const PrimerScan &Scan,
                    PrimerSites &Sites) {
  Sites.Clear();
  for (unsigned Role = 0; Role < kPatternCount; ++Role) {
    const PrimerPattern &P = Scan.Patterns[Role];
    const unsigned M = unsigned(P.Code.size());
    // Starts rise, so each role's list comes out in increasing Start. A pattern longer than the
    // reference yields no site.
    for (unsigned Start = 0; Start + M <= L; ++Start) {
      unsigned Diffs = 0;
      bool Fits = true;
      for (unsigned i = 0; i < M && Fits; ++i) {
        if (PrimerCodeFits(P.Code[i], Seq[Start + i])) continue;
        const bool ThreePrimeEnd = i >= P.ExactBegin && i < P.ExactEnd;
        ++Diffs;
        // A mismatch in the 3' block, or one beyond MaxDiffs, ends the candidate at once. With
        // MaxDiffs 1, a second mismatch anywhere fails it.
        Fits = !ThreePrimeEnd && Diffs <= Scan.MaxDiffs;
      }
      if (Fits) Sites.Of[Role].push_back({Start, Diffs});
    }
  }
  return true;
}

const std::vector<SiteFinderVariant> &SiteFinderVariants() {
  // Built once, on first use.
  static const std::vector<SiteFinderVariant> variants = {
      {"plain", FindSitesPlain},
      {"bit_parallel", FindSitesBitParallel},
  };
  return variants;
}

void FindPrimerSites(const char *Seq, unsigned L, const PrimerScan &Scan,
                     PrimerSites &Sites) {
  // UseReferencePaths forces the plain search. Otherwise the plain search runs only when the
  // bit-parallel scan declines.
  if (!UseReferencePaths() && FindSitesBitParallel(Seq, L, Scan, Sites)) return;
  FindSitesPlain(Seq, L, Scan, Sites);
}
