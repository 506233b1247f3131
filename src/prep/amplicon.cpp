/*
 * Picks the PCR product a reference yields from its primer sites, and cuts out its letters. On
 * each strand, a head site of one primer and a tail site of the other bound a product from the
 * head's start to the tail's end. Both choosers offer candidates to two BestProduct trackers, one
 * for any product and one for products inside the length window, and Decide turns the two into a
 * fate. ChooseProduct finds heads by binary search over sites sorted by start, while
 * ChooseProductPlain pairs every head with every tail. CutAmplicon copies the chosen span,
 * reverse-complements it for the other strand, and can strip the primers.
 */
#include "prep/amplicon.h"

#include <algorithm>

#include "util/log.h"

static constexpr const char *kAssertModule = "prep";

namespace {

// A product's 5' site (Head) and 3' site (Tail) on the reference as given.
struct StrandRoles {
  PatternRole Head;
  PatternRole Tail;
  bool OtherStrand;
};
// On the strand given, the forward primer heads and the reverse primer's complement ends the
// product. The other entry swaps them and marks the product as lying on the other strand.
const StrandRoles kStrands[2] = {{kForward, kReverseRc, false},
                                 {kReverse, kForwardRc, true}};

Product MakeProduct(const StrandRoles &Strand, const PrimerSite &Head,
                    const PrimerSite &Tail, unsigned TailLength) {
  Product P;
  P.OtherStrand = Strand.OtherStrand;
  P.Start = Head.Start;
  // End is one past the tail's last letter: a tail starting at 200 with length 20 ends at 220.
  P.End = Tail.Start + TailLength;
  // The forward primer heads a product on the strand given and ends one on
  // the other.
  P.ForwardDiffs = Strand.OtherStrand ? Tail.Diffs : Head.Diffs;
  P.ReverseDiffs = Strand.OtherStrand ? Head.Diffs : Tail.Diffs;
  return P;
}

// The order in which products are preferred.
bool Preferred(const Product &a, const Product &b) {
  // The shortest product wins. Ties go to fewer primer differences, then to the strand given, then
  // to the earlier start.
  if (a.Length() != b.Length()) return a.Length() < b.Length();
  const unsigned DiffsA = a.ForwardDiffs + a.ReverseDiffs;
  const unsigned DiffsB = b.ForwardDiffs + b.ReverseDiffs;
  if (DiffsA != DiffsB) return DiffsA < DiffsB;
  if (a.OtherStrand != b.OtherStrand) return !a.OtherStrand;
  return a.Start < b.Start;
}

struct BestProduct {
  bool Found = false;
  Product Best;
  void Offer(const Product &P) {
    // The first product is always taken. A later one replaces it only when strictly preferred, so
    // among equal products the earliest offered stays.
    if (!Found || Preferred(P, Best)) Best = P;
    Found = true;
  }
};

bool InWindow(const Product &P, const ProductWindow &Window) {
  return P.Length() >= Window.MinLen && P.Length() <= Window.MaxLen;
}

AmpliconCall Decide(const PrimerSites &Sites, const BestProduct &InWindowBest,
                    const BestProduct &AnyBest, const ProductWindow &Window) {
  AmpliconCall Call;
  // The checks run in a fixed order: a missing forward site in either orientation comes first,
  // then a missing reverse site, then no head-tail pair, then the window.
  if (Sites.Of[kForward].empty() && Sites.Of[kForwardRc].empty())
    Call.Fate = AmpliconFate::kNoForwardSite;
  else if (Sites.Of[kReverse].empty() && Sites.Of[kReverseRc].empty())
    Call.Fate = AmpliconFate::kNoReverseSite;
  else if (!AnyBest.Found)
    Call.Fate = AmpliconFate::kNoProduct;
  else if (InWindowBest.Found) {
    Call.Fate = AmpliconFate::kAmplified;
    Call.Chosen = InWindowBest.Best;
  } else {
    Call.Chosen = AnyBest.Best;
    // With nothing in the window, the fate follows the best product of any length: shorter than
    // MinLen gives too_short, and anything else gives too_long.
    Call.Fate = Call.Chosen.Length() < Window.MinLen ? AmpliconFate::kTooShort
                                                     : AmpliconFate::kTooLong;
  }
  return Call;
}

unsigned PatternLength(const PrimerScan &Scan, PatternRole Role) {
  return unsigned(Scan.Patterns[Role].Code.size());
}

// The last head site starting at or before Limit, or null.
const PrimerSite *LastHeadUpTo(const std::vector<PrimerSite> &Heads,
                               unsigned Limit) {
  // upper_bound finds the first head starting after Limit, so the one before it is the last at or
  // before Limit. This relies on the heads being sorted by start. With starts 10, 50 and 90 and a
  // limit of 60, the result is 50.
  const auto After = std::upper_bound(
      Heads.begin(), Heads.end(), Limit,
      [](unsigned Value, const PrimerSite &Site) { return Value < Site.Start; });
  return After == Heads.begin() ? nullptr : &*(After - 1);
}

}  // namespace

const char *AmpliconFateName(AmpliconFate Fate) {
  switch (Fate) {
    case AmpliconFate::kAmplified: return "amplified";
    case AmpliconFate::kDuplicate: return "duplicate";
    case AmpliconFate::kNotSampled: return "not_sampled";
    case AmpliconFate::kNoForwardSite: return "no_forward_site";
    case AmpliconFate::kNoReverseSite: return "no_reverse_site";
    case AmpliconFate::kNoProduct: return "no_product";
    case AmpliconFate::kTooShort: return "too_short";
    case AmpliconFate::kTooLong: return "too_long";
  }
  return "?";
}

AmpliconCall ChooseProduct(const PrimerSites &Sites, const PrimerScan &Scan,
                           const ProductWindow &Window) {
  BestProduct InWindowBest, AnyBest;
  for (const StrandRoles &Strand : kStrands) {
    const std::vector<PrimerSite> &Heads = Sites.Of[Strand.Head];
    // A head must start at least its primer length plus the minimum insert before the tail starts.
    const unsigned HeadGap = PatternLength(Scan, Strand.Head) + kMinInsertLength;
    const unsigned TailLength = PatternLength(Scan, Strand.Tail);
    for (const PrimerSite &Tail : Sites.Of[Strand.Tail]) {
      // This skip keeps Limit from wrapping below zero.
      if (Tail.Start < HeadGap) continue;
      const unsigned Limit = Tail.Start - HeadGap;
      // The nearest head before the limit gives this tail's shortest product.
      const PrimerSite *Nearest = LastHeadUpTo(Heads, Limit);
      if (Nearest == nullptr) continue;
      AnyBest.Offer(MakeProduct(Strand, *Nearest, Tail, TailLength));
      // The shortest product of this tail that is long enough.
      const unsigned End = Tail.Start + TailLength;
      // Without this check, End - MinLen would wrap.
      if (End < Window.MinLen) continue;
      const PrimerSite *Head =
          LastHeadUpTo(Heads, std::min(Limit, End - Window.MinLen));
      if (Head == nullptr) continue;
      const Product P = MakeProduct(Strand, *Head, Tail, TailLength);
      if (InWindow(P, Window)) InWindowBest.Offer(P);
    }
  }
  return Decide(Sites, InWindowBest, AnyBest, Window);
}

AmpliconCall ChooseProductPlain(const PrimerSites &Sites, const PrimerScan &Scan,
                                const ProductWindow &Window) {
  BestProduct InWindowBest, AnyBest;
  for (const StrandRoles &Strand : kStrands) {
    const unsigned HeadLength = PatternLength(Scan, Strand.Head);
    const unsigned TailLength = PatternLength(Scan, Strand.Tail);
    for (const PrimerSite &Head : Sites.Of[Strand.Head])
      for (const PrimerSite &Tail : Sites.Of[Strand.Tail]) {
        // This is the same gap rule that HeadGap enforces in ChooseProduct.
        if (Head.Start + HeadLength + kMinInsertLength > Tail.Start) continue;
        const Product P = MakeProduct(Strand, Head, Tail, TailLength);
        AnyBest.Offer(P);
        if (InWindow(P, Window)) InWindowBest.Offer(P);
      }
  }
  return Decide(Sites, InWindowBest, AnyBest, Window);
}

std::string CutAmplicon(const char *Seq, const Product &P, const PrimerScan &Scan,
                        bool TrimPrimers) {
  asserta(P.End > P.Start);
  std::string Letters(Seq + P.Start, Seq + P.End);
  // After this step, a product from either strand reads with the forward primer first.
  if (P.OtherStrand) Letters = ReverseComplement(Letters);
  if (!TrimPrimers) return Letters;
  const unsigned Forward = PatternLength(Scan, kForward);
  const unsigned Reverse = PatternLength(Scan, kReverse);
  asserta(Letters.size() > Forward + Reverse);
  // The forward primer's letters open the oriented product and the reverse primer's letters close
  // it, so trimming removes each primer's pattern length from its end.
  return Letters.substr(Forward, Letters.size() - Forward - Reverse);
}
