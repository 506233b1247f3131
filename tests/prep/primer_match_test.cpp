// Primer sites and products in process: hand-worked cases of the matching
// rules (IUPAC codes, the 3' end, reference ambiguity codes, both strands),
// then every site finder against the plain search and the fast product
// choice against trying every pair, on seeded random inputs and on real 16S
// records. A failure prints what replays it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "prep/amplicon.h"
#include "prep/primer_match.h"
#include "prep/primer_pairs.h"
#include "support/community_check.h"
#include "support/test_files.h"
#include "util/random.h"

namespace {

using namespace testing_support;

PrimerPair Pair(const std::string &forward, const std::string &reverse) {
  PrimerPair p;
  p.Name = forward + "," + reverse;
  p.Forward = forward;
  p.Reverse = reverse;
  return p;
}

const std::string k515F = "GTGYCAGCMGCCGCGGTAA";
const std::string k806R = "GGACTACNVGGGTWTCTAAT";
// 515F and 806R as one template reads them: Y as C, M as A; N as A, V as
// G, W as A.
const std::string kF = "GTGCCAGCAGCCGCGGTAA";
const std::string kR = "GGACTACAGGGGTATCTAAT";
const std::string kFlank = "TTTTT";

std::string Substitute(std::string s, size_t at, char base) {
  s[at] = base;
  return s;
}

struct SiteRow {
  const char *name;
  std::string ref;
  unsigned maxdiffs;
  PatternRole role;
  std::vector<PrimerSite> sites;
};

void PrintTo(const SiteRow &row, std::ostream *os) { *os << row.name; }

class MatchingRules : public ::testing::TestWithParam<SiteRow> {};

TEST_P(MatchingRules, FindTheWorkedOutSites) {
  const SiteRow &row = GetParam();
  for (const SiteFinderVariant &variant : SiteFinderVariants()) {
    const PrimerScan scan = MakePrimerScan(Pair(k515F, k806R), row.maxdiffs);
    PrimerSites sites;
    ASSERT_TRUE(variant.Find(row.ref.data(), unsigned(row.ref.size()), scan, sites));
    EXPECT_EQ(sites.Of[row.role], row.sites) << variant.Name;
  }
}

const std::string kRcR = ReverseComplement(kR);

INSTANTIATE_TEST_SUITE_P(
    Rows, MatchingRules,
    ::testing::Values(
        SiteRow{"Exact", kFlank + kF + kFlank, 0, kForward, {{5, 0}}},
        // Y stands for C or T; the other degenerate codes alike.
        SiteRow{"DegenerateCodeTakesEitherBase", kFlank + Substitute(kF, 3, 'T'), 0,
                kForward, {{5, 0}}},
        SiteRow{"OneSubstitutionOverBudget", kFlank + Substitute(kF, 5, 'T'), 0,
                kForward, {}},
        SiteRow{"OneSubstitutionWithinBudget", kFlank + Substitute(kF, 5, 'T'), 1,
                kForward, {{5, 1}}},
        // The fourth base from the 3' end may differ; the last three never.
        SiteRow{"FourthFromThreePrimeEnd", kFlank + Substitute(kF, 15, 'A'), 1,
                kForward, {{5, 1}}},
        SiteRow{"ThirdFromThreePrimeEnd", kFlank + Substitute(kF, 16, 'A'), 5,
                kForward, {}},
        SiteRow{"LastBase", kFlank + Substitute(kF, 18, 'C'), 5, kForward, {}},
        // A reference ambiguity code is an unknown base: it fits only N.
        SiteRow{"ReferenceNAgainstC", kFlank + Substitute(kF, 4, 'N'), 0, kForward, {}},
        SiteRow{"ReferenceYAgainstY", kFlank + Substitute(kF, 3, 'Y'), 0, kForward, {}},
        SiteRow{"ReferenceNAgainstPrimerN", Substitute(kR, 7, 'N'), 0, kReverse, {{0, 0}}},
        SiteRow{"LowerCaseAndU", "gugccagcagccgcgguaa", 0, kForward, {{0, 0}}},
        // The reverse primer's 3' end is the first three letters of its
        // reverse complement.
        SiteRow{"ReverseSiteOnTheStrandGiven", kFlank + kRcR, 1, kReverseRc, {{5, 0}}},
        SiteRow{"ReverseSiteThreePrimeEnd", kFlank + Substitute(kRcR, 2, 'C'), 5,
                kReverseRc, {}},
        SiteRow{"ReverseSiteFourthBase", kFlank + Substitute(kRcR, 3, 'C'), 1,
                kReverseRc, {{5, 1}}},
        SiteRow{"ForwardSiteOnTheOtherStrand", ReverseComplement(kFlank + kF), 0,
                kForwardRc, {{0, 0}}},
        SiteRow{"SitesAtBothEnds", kF + kF, 0, kForward, {{0, 0}, {19, 0}}},
        SiteRow{"ShorterThanThePrimer", kF.substr(1), 0, kForward, {}},
        SiteRow{"Empty", "", 0, kForward, {}}),
    [](const ::testing::TestParamInfo<SiteRow> &info) {
      return std::string(info.param.name);
    });

TEST(PrimerPairs, ReverseComplementOfIupacCodes) {
  EXPECT_EQ(ReverseComplement(k515F), "TTACCGCGGCKGCTGRCAC");
  EXPECT_EQ(ReverseComplement("ACGTRYSWKMBDHVN"), "NBDHVKMWSRYACGT");
  EXPECT_EQ(ReverseComplement("acgU"), "Acgt");
}

// ---- seeded random inputs ----------------------------------------------

std::string RandomPrimer(unsigned length) {
  static const char kCodes[] = "ACGTACGTACGTRYSWKMBDHVN";  // mostly plain bases
  std::string p;
  for (unsigned i = 0; i < length; ++i) p += kCodes[Random32() % (sizeof(kCodes) - 1)];
  return p;
}

// A base the code stands for, or one it does not (a substitution; never
// asked of N, which stands for every base).
char Template(char code, bool fits) {
  for (;;) {
    const char base = "ACGT"[Random32() % 4];
    if (PrimerCodeFits(code, base) == fits) return base;
  }
}

// Random letters with copies of the four patterns planted in them, each
// with 0 .. maxdiffs + 1 substitutions anywhere, so that sites near the
// budget and at the 3' end occur often. Letters are mostly bases, some
// lower case, some ambiguity codes.
std::string RandomReference(const PrimerScan &scan, unsigned length) {
  static const char kLetters[] = "ACGTACGTACGTACGTacgtNRY";
  std::string ref;
  while (ref.size() < length) {
    if (Random32() % 8 == 0) {
      const std::string &code = scan.Patterns[Random32() % kPatternCount].Code;
      const unsigned subs = Random32() % (scan.MaxDiffs + 2);
      std::string copy;
      for (char c : code) copy += Template(c, true);
      for (unsigned s = 0; s < subs; ++s) {
        const unsigned at = Random32() % unsigned(copy.size());
        if (code[at] != 'N') copy[at] = Template(code[at], false);
      }
      ref += copy;
    } else {
      ref += kLetters[Random32() % (sizeof(kLetters) - 1)];
    }
  }
  return ref;
}

std::string Replay(const PrimerPair &pair, unsigned maxdiffs, const std::string &ref) {
  return "--primers " + pair.Forward + "," + pair.Reverse + " --primer_maxdiffs " +
         std::to_string(maxdiffs) + " on " + ref;
}

void ExpectSameSites(const PrimerSites &got, const PrimerSites &want,
                     const std::string &what) {
  for (unsigned role = 0; role < kPatternCount; ++role)
    ASSERT_EQ(got.Of[role], want.Of[role]) << "pattern " << role << ", " << what;
}

void ExpectSameCall(const AmpliconCall &got, const AmpliconCall &want,
                    const std::string &what) {
  ASSERT_EQ(AmpliconFateName(got.Fate), std::string(AmpliconFateName(want.Fate))) << what;
  if (want.Fate == AmpliconFate::kAmplified || want.Fate == AmpliconFate::kTooShort ||
      want.Fate == AmpliconFate::kTooLong) {
    EXPECT_EQ(got.Chosen.OtherStrand, want.Chosen.OtherStrand) << what;
    EXPECT_EQ(got.Chosen.Start, want.Chosen.Start) << what;
    EXPECT_EQ(got.Chosen.End, want.Chosen.End) << what;
    EXPECT_EQ(got.Chosen.ForwardDiffs, want.Chosen.ForwardDiffs) << what;
    ASSERT_EQ(got.Chosen.ReverseDiffs, want.Chosen.ReverseDiffs) << what;
  }
}

// Sites of every variant against the plain search, and the product choice
// against trying every pair, under a window that cuts some products.
void CompareOn(const PrimerPair &pair, const PrimerScan &scan, const std::string &ref,
               const ProductWindow &window) {
  const unsigned maxdiffs = scan.MaxDiffs;
  PrimerSites plain;
  FindSitesPlain(ref.data(), unsigned(ref.size()), scan, plain);
  for (const SiteFinderVariant &variant : SiteFinderVariants()) {
    PrimerSites got;
    got.Of[kForward].push_back({1234, 9});  // stale entries must go
    if (!variant.Find(ref.data(), unsigned(ref.size()), scan, got)) {
      ASSERT_FALSE(scan.Packable) << variant.Name << " declined " << Replay(pair, maxdiffs, ref);
      continue;
    }
    ExpectSameSites(got, plain, std::string(variant.Name) + ": " + Replay(pair, maxdiffs, ref));
  }
  ExpectSameCall(ChooseProduct(plain, scan, window), ChooseProductPlain(plain, scan, window),
                 Replay(pair, maxdiffs, ref));
}

TEST(PrimerSiteFinders, AgreeWithThePlainSearchOnRandomInput) {
  SeedRandom(2024);
  for (unsigned trial = 0; trial < 4000; ++trial) {
    // Lengths around the packed word's 32 bits, where the fast path declines.
    const unsigned fl = kMinPrimerLength + Random32() % (kPackedPatternBits + 3 - kMinPrimerLength);
    const unsigned rl = kMinPrimerLength + Random32() % (kPackedPatternBits + 3 - kMinPrimerLength);
    const PrimerPair pair = Pair(RandomPrimer(fl), RandomPrimer(rl));
    const unsigned maxdiffs = Random32() % (kMaxPrimerDiffs + 1);
    const PrimerScan scan = MakePrimerScan(pair, maxdiffs);
    const std::string ref = RandomReference(scan, Random32() % 300);
    ProductWindow window;
    window.MinLen = Random32() % 80;
    window.MaxLen = window.MinLen + Random32() % 200;
    CompareOn(pair, scan, ref, window);
    if (HasFatalFailure()) return;
  }
}

TEST(PrimerSiteFinders, DeclineOnlyPatternsWiderThanTheirWord) {
  const std::string ref = std::string(40, 'A');
  for (unsigned length : {31u, 32u, 33u}) {
    const PrimerPair pair = Pair(std::string(length, 'A'), "CCCCCCCCCC");
    const PrimerScan scan = MakePrimerScan(pair, 0);
    PrimerSites sites;
    EXPECT_EQ(FindSitesBitParallel(ref.data(), unsigned(ref.size()), scan, sites),
              length <= kPackedPatternBits)
        << length;
    EXPECT_EQ(scan.Packable, length <= kPackedPatternBits);
  }
}

// Homopolymers put a site at every position; all-N reference letters fit
// only primer N.
TEST(PrimerSiteFinders, AgreeOnHomopolymersAndUnknownBases) {
  const ProductWindow window{0, 100000};
  for (const std::string &ref : {std::string(200, 'A'), std::string(200, 'N'),
                                 std::string(100, 'A') + std::string(100, 'T')})
    for (unsigned maxdiffs = 0; maxdiffs <= kMaxPrimerDiffs; ++maxdiffs)
      for (const PrimerPair &pair : {Pair("AAAAAAAAAA", "AAAAAAAAAAAA"),
                                     Pair("NNNNNNNNAA", "NNNNNNNNNNNT")})
        CompareOn(pair, MakePrimerScan(pair, maxdiffs), ref, window);
}

TEST(PrimerSiteFinders, AgreeOnRealReferencesForEveryNamedPair) {
  const std::vector<FastaRecord> records =
      ParseFasta(ReadFile(DataPath("gold16s-first-half.fa")));
  ASSERT_GE(records.size(), 400u);
  for (const PrimerPair &pair : NamedPrimerPairs())
    for (unsigned maxdiffs = 0; maxdiffs <= kMaxPrimerDiffs; ++maxdiffs) {
      const PrimerScan scan = MakePrimerScan(pair, maxdiffs);
      for (unsigned i = 0; i < 400; i += 1 + 2 * maxdiffs) {
        // Every other record reverse complemented: both strands.
        const std::string ref =
            i % 2 ? ReverseComplement(records[i].Seq) : records[i].Seq;
        CompareOn(pair, scan, ref, {pair.DefaultMinLen, pair.DefaultMaxLen});
        if (HasFatalFailure()) return;
      }
    }
}

// Random site lists, denser than any real reference, for the choice alone.
TEST(ProductChoice, FastChoiceAgreesWithEveryPairOnRandomSites) {
  std::vector<PrimerScan> scans;
  for (unsigned forward : {8u, 13u, 27u})
    for (unsigned reverse : {8u, 19u, 30u})
      scans.push_back(MakePrimerScan(
          Pair(std::string(forward, 'A'), std::string(reverse, 'C')), 0));
  SeedRandom(77);
  for (unsigned trial = 0; trial < 20000; ++trial) {
    const PrimerScan &scan = scans[Random32() % scans.size()];
    PrimerSites sites;
    for (unsigned role = 0; role < kPatternCount; ++role) {
      unsigned start = Random32() % 30;
      for (unsigned n = Random32() % 5; n > 0; --n) {
        sites.Of[role].push_back({start, Random32() % 3});
        start += 1 + Random32() % 60;
      }
    }
    ProductWindow window;
    window.MinLen = Random32() % 100;
    window.MaxLen = window.MinLen + Random32() % 100;
    ExpectSameCall(ChooseProduct(sites, scan, window),
                   ChooseProductPlain(sites, scan, window),
                   "trial " + std::to_string(trial));
    if (HasFatalFailure()) return;
  }
}

}  // namespace
