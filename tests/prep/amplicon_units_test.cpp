// The product a reference's primer sites make, worked out by hand for each
// rule (the shortest product, the window, the strands, the ties, each
// dropped fate); the letters cut; and the --primers text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prep/amplicon.h"
#include "prep/primer_pairs.h"

namespace {

// Patterns of 10 (forward) and 12 (reverse) letters: only the lengths
// matter to the choice.
PrimerScan Scan10And12() {
  // Only the pattern lengths, 10 and 12, drive the arithmetic below: on the given strand a
  // product's End is the reverse site's start plus 12, and on the other strand it is the forward
  // site's start plus 10. The 0 is the substitution allowance MakePrimerScan takes.
  PrimerPair pair;
  pair.Forward = "ACGTACGTAC";
  pair.Reverse = "GGGGCCCCAAAA";
  return MakePrimerScan(pair, 0);
}

// One primer hit fed straight to the chooser: which pattern matched (forward, reverse, or either's
// reverse complement), where it starts, and with how many substitutions.
struct Site {
  PatternRole role;
  unsigned start;
  unsigned diffs;
};

// One worked case: the sites, the length window, the expected fate, and, for a kept or
// length-dropped product, its strand, half-open span and per-primer substitutions. Fields left at
// their defaults mean the given strand, 0..0 and no substitutions.
struct ChoiceRow {
  const char *name;
  std::vector<Site> sites;
  ProductWindow window;
  AmpliconFate fate;
  // The product for amplified, too short and too long.
  bool other_strand = false;
  unsigned start = 0, end = 0, forward_diffs = 0, reverse_diffs = 0;
};

// Lets gtest print a failing row by its name rather than as raw bytes.
void PrintTo(const ChoiceRow &row, std::ostream *os) { *os << row.name; }

class ProductRules : public ::testing::TestWithParam<ChoiceRow> {};

TEST_P(ProductRules, GiveTheWorkedOutFateAndProduct) {
  const ChoiceRow &row = GetParam();
  const PrimerScan scan = Scan10And12();
  PrimerSites sites;
  // Sites are grouped by role in sites.Of, each role's list in the order the row gives them.
  for (const Site &s : row.sites) sites.Of[s.role].push_back({s.start, s.diffs});
  // Both choosers must reach the same fate and product on every row.
  for (auto choose : {ChooseProduct, ChooseProductPlain}) {
    const AmpliconCall call = choose(sites, scan, row.window);
    // Comparing the names makes a mismatch print readable fates.
    EXPECT_STREQ(AmpliconFateName(call.Fate), AmpliconFateName(row.fate));
    // Fates that drop a reference for want of a site or of a facing pair carry no product to
    // check.
    if (row.fate != AmpliconFate::kAmplified && row.fate != AmpliconFate::kTooShort &&
        row.fate != AmpliconFate::kTooLong)
      continue;
    EXPECT_EQ(call.Chosen.OtherStrand, row.other_strand);
    EXPECT_EQ(call.Chosen.Start, row.start);
    EXPECT_EQ(call.Chosen.End, row.end);
    EXPECT_EQ(call.Chosen.ForwardDiffs, row.forward_diffs);
    EXPECT_EQ(call.Chosen.ReverseDiffs, row.reverse_diffs);
  }
}

// A window wide enough that no product here is dropped for its length.
const ProductWindow kAny{0, 100000};

// Worked spans: OneLetterBetween puts the forward site at 0..10, one letter at 10 and the reverse
// site at 11..23. SitesTouching leaves no letter between and makes nothing. In
// ShorterOnTheOtherStrand, the given strand's 0..212 loses to the other strand's 300..410. In both
// ties the products are 112 long, and with equal total substitutions the given strand wins.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProductRules,
    ::testing::Values(
        ChoiceRow{"NoSiteAtAll", {}, kAny, AmpliconFate::kNoForwardSite},
        ChoiceRow{"OnlyReverseSites", {{kReverseRc, 50, 0}, {kReverse, 9, 0}}, kAny,
                  AmpliconFate::kNoForwardSite},
        ChoiceRow{"OnlyForwardSites", {{kForward, 0, 0}, {kForwardRc, 90, 0}}, kAny,
                  AmpliconFate::kNoReverseSite},
        ChoiceRow{"ReverseSiteBeforeForward", {{kForward, 100, 0}, {kReverseRc, 0, 0}},
                  kAny, AmpliconFate::kNoProduct},
        // Both primers read the same way: they face no common template.
        ChoiceRow{"BothOnOneStrandSameWay", {{kForward, 0, 0}, {kReverse, 100, 0}}, kAny,
                  AmpliconFate::kNoProduct},
        ChoiceRow{"SitesTouching", {{kForward, 0, 0}, {kReverseRc, 10, 0}}, kAny,
                  AmpliconFate::kNoProduct},
        ChoiceRow{"OneLetterBetween", {{kForward, 0, 0}, {kReverseRc, 11, 0}}, kAny,
                  AmpliconFate::kAmplified, false, 0, 23},
        ChoiceRow{"ShortestOfTwoForwardSites",
                  {{kForward, 0, 1}, {kForward, 40, 0}, {kReverseRc, 100, 2}}, kAny,
                  AmpliconFate::kAmplified, false, 40, 112, 0, 2},
        ChoiceRow{"ShortestOfTwoReverseSites",
                  {{kForward, 0, 1}, {kReverseRc, 100, 0}, {kReverseRc, 200, 0}}, kAny,
                  AmpliconFate::kAmplified, false, 0, 112, 1, 0},
        // The shortest product is below the window: the next one is taken.
        ChoiceRow{"WindowSkipsTheShortest",
                  {{kForward, 0, 1}, {kForward, 40, 0}, {kReverseRc, 100, 0}}, {100, 200},
                  AmpliconFate::kAmplified, false, 0, 112, 1, 0},
        ChoiceRow{"TooShort", {{kForward, 0, 0}, {kReverseRc, 20, 0}}, {50, 200},
                  AmpliconFate::kTooShort, false, 0, 32},
        ChoiceRow{"TooLong", {{kForward, 0, 0}, {kReverseRc, 500, 1}}, {50, 200},
                  AmpliconFate::kTooLong, false, 0, 512, 0, 1},
        // On the other strand the reverse primer comes first and the forward
        // primer's site ends the product.
        ChoiceRow{"OtherStrand", {{kReverse, 5, 2}, {kForwardRc, 100, 1}}, kAny,
                  AmpliconFate::kAmplified, true, 5, 110, 1, 2},
        ChoiceRow{"ShorterOnTheOtherStrand",
                  {{kForward, 0, 0}, {kReverseRc, 200, 0}, {kReverse, 300, 0},
                   {kForwardRc, 400, 0}},
                  kAny, AmpliconFate::kAmplified, true, 300, 410},
        // Same length: fewer substitutions first, then the strand given.
        ChoiceRow{"TieGoesToFewerSubstitutions",
                  {{kForward, 0, 1}, {kReverseRc, 100, 0}, {kReverse, 300, 0},
                   {kForwardRc, 402, 0}},
                  kAny, AmpliconFate::kAmplified, true, 300, 412},
        ChoiceRow{"TieGoesToTheStrandGiven",
                  {{kForward, 0, 0}, {kReverseRc, 100, 1}, {kReverse, 300, 1},
                   {kForwardRc, 402, 0}},
                  kAny, AmpliconFate::kAmplified, false, 0, 112, 0, 1}),
    [](const ::testing::TestParamInfo<ChoiceRow> &info) {
      // The row name becomes the test's name suffix, so names must stay unique and made of
      // letters, digits and underscores.
      return std::string(info.param.name);
    });

TEST(CutAmplicon, KeepsOrTrimsThePrimersAndReadsFromTheForwardPrimer) {
  const PrimerScan scan = Scan10And12();
  // Forward site, 3 letters, reverse site (12), in mixed case.
  const std::string product = "ACGTACGTAC" "gat" "TTTTGGGGCCCC";
  // Equal NN padding on both ends keeps the 25-letter product at 2..27 in ref and in its reverse
  // complement, so one Start and End serve both strands below.
  const std::string ref = "NN" + product + "NN";
  Product p;
  p.Start = 2;
  p.End = 2 + unsigned(product.size());
  EXPECT_EQ(CutAmplicon(ref.data(), p, scan, false), product);
  // Trimming drops both primer sites, leaving only the 3 letters between them, with their case
  // kept.
  EXPECT_EQ(CutAmplicon(ref.data(), p, scan, true), "gat");
  const std::string other = ReverseComplement(ref);
  p.OtherStrand = true;
  // Cut from the reverse complement, the product comes back in the same orientation as on the
  // given strand, starting at the forward primer.
  EXPECT_EQ(CutAmplicon(other.data(), p, scan, false), product);
  EXPECT_EQ(CutAmplicon(other.data(), p, scan, true), "gat");
}

// Named pairs are looked up ignoring case and carry their own default window. A custom
// "forward,reverse" pair is upper-cased and takes kCustomMinLen..kCustomMaxLen.
TEST(PrimersOption, NamedPairsIgnoreCaseAndCustomPairsAreUpperCased) {
  const PrimerPair v4 = ParsePrimersOption("v4");
  EXPECT_EQ(v4.Name, "V4");
  EXPECT_EQ(v4.Forward, "GTGYCAGCMGCCGCGGTAA");
  EXPECT_EQ(v4.Reverse, "GGACTACNVGGGTWTCTAAT");
  EXPECT_EQ(v4.DefaultMinLen, 200u);
  EXPECT_EQ(v4.DefaultMaxLen, 400u);
  EXPECT_EQ(DescribePrimerPair(v4),
            "V4 (515F GTGYCAGCMGCCGCGGTAA, 806R GGACTACNVGGGTWTCTAAT)");
  const PrimerPair custom = ParsePrimersOption("acgtnnrykm,TTTTTTTTGG");
  EXPECT_EQ(custom.Forward, "ACGTNNRYKM");
  EXPECT_EQ(custom.Reverse, "TTTTTTTTGG");
  EXPECT_EQ(custom.DefaultMinLen, kCustomMinLen);
  EXPECT_EQ(custom.DefaultMaxLen, kCustomMaxLen);
  EXPECT_EQ(DescribePrimerPair(custom), "ACGTNNRYKM,TTTTTTTTGG");
  std::vector<std::string> names;
  for (const PrimerPair &pair : NamedPrimerPairs()) {
    names.push_back(pair.Name);
    // Every named pair must cite a source and have a window whose minimum lies below its maximum.
    EXPECT_FALSE(pair.Source.empty()) << pair.Name;
    EXPECT_LT(pair.DefaultMinLen, pair.DefaultMaxLen) << pair.Name;
  }
  // The named pairs come back in this fixed order.
  EXPECT_EQ(names, (std::vector<std::string>{"V4", "V3V4", "V4V5", "full"}));
}

}  // namespace
