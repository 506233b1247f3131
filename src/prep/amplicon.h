// In-silico PCR on one reference: the product a primer pair makes from it
// (the shortest, as a PCR would), the amplicon cut from it, and what became
// of a reference that makes none.
#pragma once

#include <string>

#include "prep/primer_match.h"

// What became of a reference under --primers, as the map writes it.
enum class AmpliconFate {
  kAmplified,     // written as a species
  kDuplicate,     // same amplicon as an earlier reference
  kNotSampled,    // amplified, left out by --sample
  kNoForwardSite, // no site of the forward primer on either strand
  kNoReverseSite, // no site of the reverse primer on either strand
  kNoProduct,     // sites of both, but no pair facing each other
  kTooShort,      // the shortest product is below the window
  kTooLong,       // every product is above the window
};
constexpr unsigned kAmpliconFateCount = 8;
const char *AmpliconFateName(AmpliconFate Fate);

// A product always has this many letters between its two primer sites, so
// that a trimmed amplicon is never empty.
constexpr unsigned kMinInsertLength = 1;

// The products kept: length with both primers within [MinLen, MaxLen].
struct ProductWindow {
  unsigned MinLen = 0;
  unsigned MaxLen = 0;
};

struct Product {
  bool OtherStrand = false;  // the reference is written the other way round
  unsigned Start = 0;        // 0-based, on the reference as given
  unsigned End = 0;          // past the last letter, primer sites included
  unsigned ForwardDiffs = 0;
  unsigned ReverseDiffs = 0;
  unsigned Length() const { return End - Start; }
};

// A reference's outcome: amplified with its product, or a dropped fate; for
// kTooShort and kTooLong, Chosen is the shortest product found.
struct AmpliconCall {
  AmpliconFate Fate = AmpliconFate::kNoForwardSite;
  Product Chosen;
};

// Among all products of both strands, the shortest within the window; ties
// go to fewer substitutions, then the strand given, then the smaller start.
// Per reverse site, only the nearest forward site before it can give its
// shortest product, so a binary search finds it.
AmpliconCall ChooseProduct(const PrimerSites &Sites, const PrimerScan &Scan,
                           const ProductWindow &Window);

// The same choice by trying every pair of sites: the reference.
AmpliconCall ChooseProductPlain(const PrimerSites &Sites, const PrimerScan &Scan,
                                const ProductWindow &Window);

// The amplicon's letters, reading from the forward primer (reverse
// complemented for a product on the other strand), case kept. Without the
// primer sites when TrimPrimers.
std::string CutAmplicon(const char *Seq, const Product &P, const PrimerScan &Scan,
                        bool TrimPrimers);
