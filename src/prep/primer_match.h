// Primer sites on a reference: where each primer of a pair binds, on both
// strands, with at most a given number of substitutions and none in the
// bases at the primer's 3' end. Substitutions only: a primer with an
// insertion or a deletion against its template primes too poorly to count.
//
// A reference is searched as given, for four patterns:
//   kForward    the forward primer          } a product on the strand given
//   kReverseRc  the reverse primer's        }   (forward site first)
//               reverse complement
//   kReverse    the reverse primer          } a product on the other strand
//   kForwardRc  the forward primer's        }   (reverse site first)
//               reverse complement
// A reference position fits a primer code when the code stands for the
// reference's base; a primer N takes any letter, a reference ambiguity
// code fits nothing else (see PrimerCodeFits).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "prep/primer_pairs.h"

enum PatternRole : unsigned {
  kForward = 0,
  kReverseRc = 1,
  kReverse = 2,
  kForwardRc = 3,
  kPatternCount = 4
};

// A mismatch in the last bases of a primer's 3' end stops the polymerase
// from extending it, so no difference is allowed there.
constexpr unsigned kThreePrimeExact = 3;

// At most this many substitutions per primer: more than 5 in a 17-20
// letter primer (over a third of the letters that may differ) would not
// prime a real PCR, and the scan keeps one state word per substitution
// allowed.
constexpr unsigned kMaxPrimerDiffs = 5;

// The bit-parallel scan packs two patterns in a 64-bit word.
constexpr unsigned kPackedPatternBits = 32;

struct PrimerPattern {
  std::string Code;  // IUPAC codes, upper case, as the pattern reads
  // Positions [ExactBegin, ExactEnd) are the primer's 3' end: no
  // substitution there.
  unsigned ExactBegin = 0;
  unsigned ExactEnd = 0;
};

// Two patterns of the bit-parallel scan in one word: pattern h uses bits
// [h * 32, h * 32 + length).
struct PackedPatterns {
  uint64_t LetterBits[256] = {};  // bits of the positions each byte fits
  uint64_t StartBits = 0;         // the first position of each pattern
  uint64_t FinalBits = 0;         // the last position of each pattern
  uint64_t SubstitutableBits = 0; // positions where a substitution may be
  PatternRole Roles[2] = {kForward, kReverseRc};
  unsigned Lengths[2] = {0, 0};
};

struct PrimerScan {
  PrimerPattern Patterns[kPatternCount];
  unsigned MaxDiffs = 0;
  // Words for the bit-parallel scan: the pair on the strand given
  // (kForward, kReverseRc), then the pair on the other (kReverse,
  // kForwardRc). Only when every pattern fits in kPackedPatternBits.
  bool Packable = false;
  PackedPatterns Packed[2];
};

// The scan of a pair. ThreePrimeExact is kThreePrimeExact in the program;
// tests set 0 to see the sites a tool without the 3' rule finds.
PrimerScan MakePrimerScan(const PrimerPair &Pair, unsigned MaxDiffs,
                          unsigned ThreePrimeExact = kThreePrimeExact);

struct PrimerSite {
  unsigned Start = 0;  // 0-based, on the reference as given
  unsigned Diffs = 0;  // substitutions
};
inline bool operator==(const PrimerSite &a, const PrimerSite &b) {
  return a.Start == b.Start && a.Diffs == b.Diffs;
}

// Every site of every pattern, each list in increasing Start.
struct PrimerSites {
  std::vector<PrimerSite> Of[kPatternCount];
  void Clear() {
    for (auto &Sites : Of) Sites.clear();
  }
};

// A way to find the sites. Returns false when it declines the scan (the
// caller then uses the plain search); every variant that accepts gives
// exactly the plain search's sites.
using SiteFinder = bool (*)(const char *Seq, unsigned L, const PrimerScan &Scan,
                            PrimerSites &Sites);
struct SiteFinderVariant {
  const char *Name;
  SiteFinder Find;
};
// "plain" first (it never declines), then the fast paths.
const std::vector<SiteFinderVariant> &SiteFinderVariants();

// Position by position, every pattern at every start: the reference.
bool FindSitesPlain(const char *Seq, unsigned L, const PrimerScan &Scan,
                    PrimerSites &Sites);

// Shift-and with one state word per substitution allowed, two patterns per
// word (primer_match_bits.cpp). Declines a scan that is not Packable.
bool FindSitesBitParallel(const char *Seq, unsigned L, const PrimerScan &Scan,
                          PrimerSites &Sites);

// The program's choice: the bit-parallel scan, or the plain search when it
// declines or MIVRA_REFERENCE=1 forces the references.
void FindPrimerSites(const char *Seq, unsigned L, const PrimerScan &Scan,
                     PrimerSites &Sites);
