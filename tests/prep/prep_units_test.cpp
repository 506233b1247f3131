// The pieces of --prepare in process: label words, the rank shuffle and
// normal deviates with their draw counts, the distinct and sampled
// references, and abundance scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "prep/abundance_models.h"
#include "prep/reference_names.h"
#include "prep/reference_set.h"
#include "seq/seqdb.h"
#include "util/random.h"

namespace {

// One label case: `name` titles the test, while `word` and `species` are what FirstLabelWord and
// SpeciesNameFromLabel must return for `label`.
struct NameRow {
  const char *name;
  std::string label;
  std::string word;     // FirstLabelWord
  std::string species;  // SpeciesNameFromLabel
};

// Lets googletest print a failing row as its case name rather than its bytes.
void PrintTo(const NameRow &row, std::ostream *os) { *os << row.name; }

class LabelWords : public ::testing::TestWithParam<NameRow> {};

// Both functions get the same label, so each row pins how they differ: for "sp0/ab=1000/name=x y"
// the first word stops at the space and keeps its slashes, while the species name turns each '/'
// into '_'.
TEST_P(LabelWords, FirstWordAndSpeciesName) {
  const NameRow &row = GetParam();
  EXPECT_EQ(FirstLabelWord(row.label), row.word);
  EXPECT_EQ(SpeciesNameFromLabel(row.label), row.species);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, LabelWords,
    ::testing::Values(
        NameRow{"Accession", "AB123.1 Bacteria;Firmicutes", "AB123.1", "AB123.1"},
        NameRow{"SlashesBecomeUnderscores", "sp0/ab=1000/name=x y", "sp0/ab=1000/name=x",
                "sp0_ab=1000_name=x"},
        NameRow{"LeadingSpacesSkipped", "  \tAB1 x", "AB1", "AB1"},
        NameRow{"TabEndsTheWord", "7000004128189528\tAcidothermus", "7000004128189528",
                "7000004128189528"},
        NameRow{"OtherWhiteSpace", "a\vb", "a", "a"},
        NameRow{"WholeLabel", "id|16s|x;y", "id|16s|x;y", "id|16s|x;y"},
        NameRow{"Empty", "", "", ""},
        NameRow{"BlankOnly", "   ", "", ""}),
    [](const ::testing::TestParamInfo<NameRow> &info) {
      return std::string(info.param.name);
    });

// Each test starts and ends at seed 0, so the draws one test makes cannot shift the counts another
// test expects.
class Draws : public ::testing::Test {
 protected:
  void SetUp() override { SeedRandom(0); }
  void TearDown() override { SeedRandom(0); }

  // The k-th output of a generator seeded with 0 (k from 1).
  static uint32_t NthDraw(unsigned k) {
    // Reseeding discards the caller's generator state, so a test reads its own next draw before
    // calling this.
    SeedRandom(0);
    uint32_t r = 0;
    for (unsigned i = 0; i < k; ++i) r = Random32();
    return r;
  }
};

// Sorting and comparing with 0 .. n-1 shows the order is a permutation. The draw count is read by
// matching the next output against a fresh run: n = 7 uses 6 draws, so the next output equals
// NthDraw(7).
TEST_F(Draws, RankOrderIsAPermutationWithOneDrawPerStep) {
  for (unsigned n : {0u, 1u, 2u, 7u, 100u}) {
    SeedRandom(0);
    std::vector<unsigned> order = RandomRankOrder(n);
    const uint32_t next = Random32();
    std::sort(order.begin(), order.end());
    for (unsigned i = 0; i < n; ++i) EXPECT_EQ(order[i], i);
    // n - 1 draws (none for 0 or 1).
    EXPECT_EQ(next, NthDraw((n > 1 ? n - 1 : 0) + 1)) << n;
  }
}

TEST_F(Draws, NormalsComeInPairsAndLookStandard) {
  for (unsigned n : {1u, 2u, 5u}) {
    SeedRandom(0);
    (void)StandardNormals(n);
    const uint32_t next = Random32();
    // Each pair of normals costs two draws, and an odd n still spends a whole pair: n = 5 uses 6
    // draws, so the next output is NthDraw(7); n = 1 uses 2.
    EXPECT_EQ(next, NthDraw(2 * ((n + 1) / 2) + 1)) << n;
  }
  SeedRandom(1);
  constexpr unsigned kCount = 200000;
  const std::vector<double> z = StandardNormals(kCount);
  double sum = 0, sum_squares = 0, beyond_two = 0;
  for (double v : z) {
    ASSERT_TRUE(std::isfinite(v));
    sum += v;
    sum_squares += v * v;
    if (std::fabs(v) > 2) ++beyond_two;
  }
  const double mean = sum / kCount;
  // Five standard errors.
  EXPECT_NEAR(mean, 0.0, 5 / std::sqrt(double(kCount)));
  // The sample variance has a standard error near sqrt(2 / n), about 0.0032 for 200000 values, so
  // the allowed band is about ±0.016.
  EXPECT_NEAR(sum_squares / kCount - mean * mean, 1.0, 5 * std::sqrt(2.0 / kCount));
  EXPECT_NEAR(beyond_two / kCount, 0.0455, 0.003);
}

TEST_F(Draws, SampleKeepsNInOrderWithNDraws) {
  std::vector<unsigned> indexes = {3, 5, 8, 13, 21, 34, 55};
  const std::vector<unsigned> all = indexes;
  SampleReferences(indexes, 4);
  const uint32_t next = Random32();
  // Keeping 4 of 7 costs one draw per kept index, so the next output is the fifth from seed 0.
  EXPECT_EQ(next, NthDraw(5));
  ASSERT_EQ(indexes.size(), 4u);
  EXPECT_TRUE(std::is_sorted(indexes.begin(), indexes.end()));
  EXPECT_TRUE(std::includes(all.begin(), all.end(), indexes.begin(), indexes.end()));
}

// Every index is picked about equally often.
TEST_F(Draws, SampleIsUniform) {
  // Each index is kept with chance 3/10, so about 30000 * 3 / 10 = 9000 hits are expected; five
  // times sqrt(9000) allows about ±474.
  constexpr unsigned kTrials = 30000, kSize = 10, kPick = 3;
  std::vector<unsigned> hits(kSize, 0);
  for (unsigned t = 0; t < kTrials; ++t) {
    std::vector<unsigned> indexes(kSize);
    for (unsigned i = 0; i < kSize; ++i) indexes[i] = i;
    SampleReferences(indexes, kPick);
    for (unsigned i : indexes) ++hits[i];
  }
  const double expected = double(kTrials) * kPick / kSize;
  for (unsigned i = 0; i < kSize; ++i)
    EXPECT_NEAR(hits[i], expected, 5 * std::sqrt(expected)) << i;
}

TEST(Distinct, CaseIgnoredFirstKept) {
  SeqDB db;
  db.Init(true);
  for (const char *seq : {"ACGTACGTAA", "acgtacgtaa", "ACGTACGTAC", "AcGtAcGtAa", ""})
    db.AddSeq("x", seq, unsigned(std::string(seq).size()));
  // Indexes 1 and 3 repeat index 0 apart from case and are dropped. The empty sequence at 4 is
  // kept as a distinct reference of its own.
  EXPECT_EQ(DistinctReferences(db), (std::vector<unsigned>{0, 2, 4}));
}

TEST(Scale, LargestBecomes1000AndSmallValuesAreRaised) {
  // The largest value, 8, becomes 1000, a factor of 125. So 2 gives 250 and 4/3 gives 166.667 at
  // six significant digits. 1e-7 gives 1.25e-5, which is raised to 0.001 and counted once in
  // RaisedCount.
  const WrittenAbundances w = ScaleAbundances({2.0, 8.0, 1e-7, 4.0 / 3.0}, {100, 100, 100, 100});
  EXPECT_EQ(w.Texts, (std::vector<std::string>{"250", "1000", "0.001", "166.667"}));
  EXPECT_EQ(w.Largest, 1000.0);
  EXPECT_EQ(w.RaisedCount, 1u);
}

TEST(Scale, LongCommunitiesGetASmallerLargest) {
  // 2^30 letters of weight at most: two of 2^29 letters with equal weight.
  const WrittenAbundances w = ScaleAbundances({1.0, 1.0, 0.5}, {1u << 29, 1u << 29, 0});
  EXPECT_EQ(w.Texts, (std::vector<std::string>{"1", "1", "0.5"}));
  EXPECT_EQ(w.Largest, 1.0);
}

}  // namespace
