// The banded edit distance against the plain one, and the record matcher's
// choices: exact first, then fewest differences, then more reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score/edit_distance.h"
#include "score/record_matcher.h"
#include "truth/truth_test_support.h"
#include "util/random.h"

namespace {

using score::BandedEditDistance;
using score::PlainEditDistance;

// A sequence and a copy with `edits` random substitutions, insertions and
// deletions, over an alphabet of `letters` (2 makes repeats, where a band
// is easily wrong about where the edits went).
struct Pair {
  std::string a, b;
};

Pair RandomPair(MwcState &g, unsigned length, unsigned edits, unsigned letters) {
  const char kAlphabet[] = "ACGT";
  Pair p;
  for (unsigned i = 0; i < length; ++i) p.a += kAlphabet[MwcNext(g) % letters];
  p.b = p.a;
  for (unsigned e = 0; e < edits; ++e) {
    const unsigned kind = MwcNext(g) % 3;
    const size_t at = p.b.empty() ? 0 : MwcNext(g) % p.b.size();
    const char letter = kAlphabet[MwcNext(g) % letters];
    if (kind == 0 && !p.b.empty())
      p.b[at] = letter;
    else if (kind == 1)
      p.b.insert(p.b.begin() + long(at), letter);
    else if (!p.b.empty())
      p.b.erase(p.b.begin() + long(at));
  }
  return p;
}

TEST(EditDistance, PlainOnKnownPairs) {
  const struct {
    const char *a, *b;
    unsigned distance;
  } cases[] = {
      {"", "", 0},         {"", "ACG", 3},          {"ACG", "", 3},
      {"ACGT", "ACGT", 0}, {"ACGT", "AGGT", 1},     {"ACGT", "ACT", 1},
      {"ACGT", "AACGT", 1}, {"kitten", "sitting", 3}, {"AAAA", "TTTT", 4},
      {"ACGTACGT", "CGTACGTA", 2},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(PlainEditDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
    EXPECT_EQ(PlainEditDistance(c.b, c.a), c.distance) << c.b << " " << c.a;
  }
}

// The band gives the plain distance wherever it is within reach, and
// max_diffs + 1 otherwise, on thousands of seeded pairs: short and long,
// four letters and two, few edits and more than the band allows.
TEST(EditDistance, BandedEqualsPlainCapped) {
  MwcState g = MwcSeeded(2024);
  unsigned within = 0, beyond = 0;
  for (unsigned trial = 0; trial < 4000; ++trial) {
    const unsigned length = MwcNext(g) % 60;
    const unsigned letters = trial % 2 == 0 ? 4 : 2;
    const Pair p = RandomPair(g, length, MwcNext(g) % 8, letters);
    const unsigned plain = PlainEditDistance(p.a, p.b);
    for (unsigned max_diffs = 0; max_diffs <= 6; ++max_diffs) {
      const unsigned expected = plain <= max_diffs ? plain : max_diffs + 1;
      ASSERT_EQ(BandedEditDistance(p.a, p.b, max_diffs), expected)
          << "'" << p.a << "' '" << p.b << "' max " << max_diffs;
      (plain <= max_diffs ? within : beyond) += 1;
    }
  }
  EXPECT_GT(within, 5000u);
  EXPECT_GT(beyond, 5000u);
}

// Real-length sequences: a 292-letter amplicon and copies of it.
TEST(EditDistance, BandedOnAmpliconLengths) {
  MwcState g = MwcSeeded(7);
  for (unsigned trial = 0; trial < 200; ++trial) {
    const Pair p = RandomPair(g, 292, trial % 6, 4);
    const unsigned plain = PlainEditDistance(p.a, p.b);
    EXPECT_EQ(BandedEditDistance(p.a, p.b, 3), plain <= 3 ? plain : 4u);
  }
}

std::vector<truth::TruthRow> MatcherTruth() {
  using truth_test::SpeciesRow;
  std::vector<truth::TruthRow> rows = {
      SpeciesRow(0, "sp0", "ACGTACGTACGTACGT", "sp0"),
      SpeciesRow(1, "sp1", "ACGTACGTACGTACGA", "sp1"),  // 1 from sp0
      SpeciesRow(2, "sp2", "ACGTACGTACGTAAAA", "sp2"),  // 3 from sp0
      SpeciesRow(3, "sp3", "TTTTTTTTTTTTTTTT", "sp3"),
      SpeciesRow(4, "sp4", "TTTTTTTTTTTTTTTTAA", "sp4")};  // 2 from sp3
  const unsigned reads[] = {5, 9, 1, 3, 3};
  for (size_t i = 0; i < rows.size(); ++i) rows[i].reads = reads[i];
  return rows;
}

TEST(RecordMatcher, ExactThenNearestThenMoreReads) {
  const std::vector<truth::TruthRow> truth = MatcherTruth();
  const score::RecordMatcher matcher(truth, {0, 1, 2, 3, 4});
  const struct {
    const char *letters;
    unsigned max_diffs;
    size_t row;  // SIZE_MAX: none
    unsigned diffs;
  } cases[] = {
      // Exact, even where a record with more reads is one away.
      {"ACGTACGTACGTACGT", 3, 0, 0},
      // One from sp0 and from sp1 alike: sp1 has more reads.
      {"ACGTACGTACGTACGC", 3, 1, 1},
      // Two from sp0, one from sp2 (AAAT against AAAA): the nearer wins.
      {"ACGTACGTACGTAAAT", 3, 2, 1},
      // One letter more than sp3, one fewer than sp4: as near; equal
      // reads, so the earlier row.
      {"TTTTTTTTTTTTTTTTA", 3, 3, 1},
      // Out of reach at 0, found at 1.
      {"TTTTTTTTTTTTTTTA", 0, SIZE_MAX, 0},
      {"TTTTTTTTTTTTTTTA", 1, 3, 1},
      {"GGGGGGGGGGGGGGGG", 3, SIZE_MAX, 0},
  };
  for (const auto &c : cases) {
    const score::RecordMatch match = matcher.Match(c.letters, c.max_diffs);
    EXPECT_EQ(match.row, c.row) << c.letters;
    if (match.Found()) {
      EXPECT_EQ(match.diffs, c.diffs) << c.letters;
    }
  }
}

}  // namespace
