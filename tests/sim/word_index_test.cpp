#include "sim/word_index.h"

#include <gtest/gtest.h>

#include <climits>

#include "sim/sim_params.h"
#include "sim_fixture.h"
#include "support/community_check.h"
#include "support/test_files.h"
#include "util/random.h"
#include "util/reference_mode.h"

using reference_index::g_WordAbs;
using reference_index::g_WordCounts;
using reference_index::g_WordInfos;

namespace {

// Seed -> pick rows on the weights (0, 3, 0, 1), pinned from the
// generator: the first draw of the seed sets the threshold.
TEST(PickWeighted, RouletteRowsPerSeed) {
  const std::vector<float> w = {0.0f, 3.0f, 0.0f, 1.0f};
  const struct {
    uint32_t Seed;
    unsigned Expected;
  } rows[] = {{0, 1}, {3, 1}, {4, 3}, {5, 1}, {6, 3}, {7, 3}};
  for (const auto &r : rows) {
    SeedRandom(r.Seed);
    EXPECT_EQ(PickWeighted(w), r.Expected) << "seed " << r.Seed;
  }
}

// Draw -> threshold rows: two single-precision products, so the largest
// draws round up to the total itself.
TEST(PickWeighted, ThresholdRows) {
  const struct {
    uint32_t r;
    float Total, Expected;
  } rows[] = {
      {0u, 4.0f, 0.0f},
      {2659166415u, 4.0f, 2.47654176f},  // first draw of seed 0
      {3262973413u, 4.0f, 3.03888083f},  // first draw of seed 6
      {2147483648u, 3.0f, 1.5f},
      {4294967295u, 4.0f, 4.0f},         // float(r) rounds up to 2^32
      {4294967040u, 1.0f, 0.99999994f},  // 2^32 - 256 is exact in float
  };
  for (const auto &r : rows)
    EXPECT_EQ(RouletteThreshold(r.r, r.Total), r.Expected) << "r " << r.r;
}

TEST(PickWeighted, DegenerateVectorsStillDrawOnce) {
  SeedRandom(1);
  Random32();
  const uint32_t Second = Random32();
  SeedRandom(1);
  EXPECT_EQ(PickWeighted(std::vector<float>{}), UINT_MAX);
  EXPECT_EQ(Random32(), Second);
  EXPECT_EQ(PickWeighted(std::vector<float>{0.0f, 0.0f, 0.0f}), 2u);
}

TEST(WordToText, MostSignificantLetterFirst) {
  EXPECT_STREQ(WordToText(27, 3), "CGT");
  EXPECT_STREQ(WordToText(0, 2), "AA");
  EXPECT_STREQ(WordToText(0, 0), "");
}

// Builds with the chosen implementation (true: the reference), on one
// thread unless a test sets the build's threads.
void BuildWordIndexFor(const WordIndexParams &Words, bool Reference,
                       const SeqDB &In, const std::vector<float> &Abs,
                       SeqDB &Out, std::vector<float> &OutAbs) {
  SetUseReferencePathsForTest(Reference);
  BuildWordIndex(Words, 1, In, Abs, Out, OutAbs);
}

// Every test here may change the reference-path choice and the build's
// threads; both are put back afterwards, pass or fail.
class WordIndexTest : public ::testing::Test {
 protected:
  void SetUp() override { SavedReference = UseReferencePaths(); }
  void TearDown() override {
    SetUseReferencePathsForTest(SavedReference);
    sorted_index::SetBuildThreadsForTest(0);
  }
  bool SavedReference = false;
};

using BuildWordIndexTest = WordIndexTest;
using SetPickableWeightsTest = WordIndexTest;
using WordIndexesTest = WordIndexTest;

// Builds the reference index over the given records; the reference-path
// choice it forces is restored when the fixture goes.
struct IndexFixture {
  bool SavedReference = UseReferencePaths();
  SeqDB In, Out;
  std::vector<float> InAbs, OutAbs;
  IndexFixture(const WordIndexParams &Words,
               const std::vector<std::string> &Seqs,
               const std::vector<float> &Abs) {
    In.Init(true);
    Out.Init(true);
    for (size_t i = 0; i < Seqs.size(); ++i)
      In.AddSeq(("sp" + std::to_string(i) + "/ab=1").c_str(), Seqs[i].data(),
                unsigned(Seqs[i].size()));
    InAbs = Abs;
    // These tests look into the reference's direct-address arrays.
    BuildWordIndexFor(Words, true, In, InAbs, Out, OutAbs);
  }
  ~IndexFixture() { SetUseReferencePathsForTest(SavedReference); }
};

std::string Occurrences(unsigned Word) {
  std::string Text;
  for (const WordInfo *WI = g_WordInfos[Word]; WI != nullptr; WI = WI->Next)
    Text += std::to_string(WI->SeqIndex) + ":" + std::to_string(WI->Pos) + " ";
  return Text;
}

TEST_F(BuildWordIndexTest, FlanksCountsWeightsAndNewestFirst) {
  // "CG" = 6 and "GT" = 11; the 4-letter record is too short for any word.
  IndexFixture F({2, 1}, {"ACGTAC", "TCGTAA", "ACGT"}, {1.5f, 2.0f, 4.0f});
  EXPECT_EQ(g_WordCount, 16u);
  EXPECT_EQ(g_WordCounts[6], 2u);
  EXPECT_EQ(g_WordCounts[11], 2u);
  EXPECT_EQ(g_WordAbs[6], 3.5f);
  EXPECT_EQ(Occurrences(6), "1:1 0:1 ");
  EXPECT_EQ(Occurrences(11), "1:2 0:2 ");
  unsigned Total = 0;
  for (unsigned w = 0; w < g_WordCount; ++w) Total += g_WordCounts[w];
  EXPECT_EQ(Total, 4u);
  // Every record is copied, indexed or not.
  EXPECT_EQ(F.Out.GetSeqCount(), 3u);
  EXPECT_EQ(F.OutAbs, F.InAbs);
}

TEST_F(BuildWordIndexTest, WordLengthZeroHasOneWord) {
  IndexFixture F({0, 2}, {"ACGTACG"}, {1.0f});
  EXPECT_EQ(g_WordCount, 1u);
  EXPECT_EQ(g_WordCounts[0], 3u);  // p = 2, 3, 4 while p < 7 - 2
}

TEST_F(SetPickableWeightsTest, OnlyRepeatedWordsKeepWeight) {
  IndexFixture F({2, 0}, {"ACGA", "TTGG"}, {1.0f, 3.0f});
  // "AC" once, "CG" once, "GA" once, "TT" once, "TG" once, "GG" once.
  EXPECT_EXIT(SetPickableWeights(), ::testing::ExitedWithCode(1),
              "No word of length 2 occurs twice with positive abundance "
              "\\(--k 2, --flank 0\\)");
  IndexFixture G({2, 0}, {"ACACA", "TTGG"}, {1.0f, 3.0f});
  SetPickableWeights();
  EXPECT_EQ(g_WordAbs[1], 2.0f);  // "AC" twice in record 0
  EXPECT_EQ(g_WordAbs[15], 0.0f);  // "TT" once
}

TEST_F(SetPickableWeightsTest, PastTheSingleLimitPicksInDouble) {
  IndexFixture F({1, 0}, {"AAAA"}, {1e9f});  // one word of weight 4e9
  SetPickableWeights();
  EXPECT_TRUE(WordWheelIsDouble());
  IndexFixture G({1, 0}, {"AAAA"}, {5e8f});  // 2e9: still single precision
  SetPickableWeights();
  EXPECT_FALSE(WordWheelIsDouble());
}

// The double-precision word wheel written out plainly, for draw r.
unsigned PlainDoubleWheel(const float *w, unsigned n, uint32_t r) {
  double total = 0.0;
  for (unsigned j = 0; j < n; ++j) total += w[j];
  const double t = double(r) * total / 4294967296.0;
  double cum = 0.0;
  for (unsigned j = 0; j < n; ++j) {
    cum += w[j];
    if (cum >= t && w[j] > 0.0f) return j;
  }
  return n - 1u;
}

// Builds both indexes over the same community and compares what the
// iterations can observe: every pickable word's occurrences in order, and
// the words picked for many draws.
void ExpectIndexesAgree(const WordIndexParams &Words,
                        const std::vector<std::string> &Seqs,
                        const std::vector<float> &Abs) {
  SeqDB In, Out;
  In.Init(true);
  for (size_t i = 0; i < Seqs.size(); ++i)
    In.AddSeq(("sp" + std::to_string(i)).c_str(), Seqs[i].data(),
              unsigned(Seqs[i].size()));
  std::vector<float> OutAbs;
  BuildWordIndexFor(Words, true, In, Abs, Out, OutAbs);
  reference_index::SetPickableWeights();
  Out.Clear();
  OutAbs.clear();
  BuildWordIndexFor(Words, false, In, Abs, Out, OutAbs);
  sorted_index::SetPickableWeights();

  unsigned Pickable = 0;
  std::vector<WordInfo> RefOcc, FastOcc;
  for (unsigned w = 0; w < g_WordCount; ++w) {
    const unsigned RefN = reference_index::GetOccurrences(w, RefOcc);
    const unsigned FastN = sorted_index::GetOccurrences(w, FastOcc);
    ASSERT_EQ(RefN, FastN) << "word " << w;
    if (RefN > 1) ++Pickable;
    for (unsigned m = 0; m < RefN; ++m) {
      ASSERT_EQ(RefOcc[m].SeqIndex, FastOcc[m].SeqIndex) << "word " << w;
      ASSERT_EQ(RefOcc[m].Pos, FastOcc[m].Pos) << "word " << w;
    }
  }
  EXPECT_GT(Pickable, 0u);
  // The occurrence pairs, drawn in place by the sorted index and from the
  // list by the reference: same pair, same outcome, same two draws, for
  // every word that can be picked.
  for (unsigned w = 0; w < g_WordCount; ++w) {
    if (!(reference_index::g_WordAbs[w] > 0.0f)) continue;
    for (unsigned seed = 0; seed < 8; ++seed) {
      WordInfo R1{}, R2{}, F1{}, F2{};
      SeedRandom(seed);
      const bool RefOk = reference_index::PickOccurrencePair(w, Abs, R1, R2);
      const uint32_t RefNext = Random32();
      SeedRandom(seed);
      ASSERT_EQ(sorted_index::PickOccurrencePair(w, Abs, F1, F2), RefOk)
          << "word " << w << " seed " << seed;
      ASSERT_EQ(Random32(), RefNext) << "two draws per pair";
      if (!RefOk) continue;
      ASSERT_EQ(R1.SeqIndex, F1.SeqIndex) << "word " << w << " seed " << seed;
      ASSERT_EQ(R1.Pos, F1.Pos) << "word " << w << " seed " << seed;
      ASSERT_EQ(R2.SeqIndex, F2.SeqIndex) << "word " << w << " seed " << seed;
      ASSERT_EQ(R2.Pos, F2.Pos) << "word " << w << " seed " << seed;
    }
  }
  const bool Double = reference_index::WordWheelIsDouble();
  ASSERT_EQ(sorted_index::WordWheelIsDouble(), Double);
  for (unsigned seed = 0; seed < 3000; ++seed) {
    SeedRandom(seed);
    const unsigned RefWord = reference_index::PickWord();
    const uint32_t RefNext = Random32();
    SeedRandom(seed);
    ASSERT_EQ(sorted_index::PickWord(), RefWord) << "seed " << seed;
    ASSERT_EQ(Random32(), RefNext) << "one draw per pick";
    if (!Double) continue;
    SeedRandom(seed);
    ASSERT_EQ(PlainDoubleWheel(reference_index::g_WordAbs, g_WordCount, Random32()),
              RefWord)
        << "seed " << seed;
  }
}

// 60 real records with abundances cycling through seven values times Scale.
void RealRecords(float Scale, std::vector<std::string> &Seqs,
                 std::vector<float> &Abs) {
  const std::string Text = testing_support::ReadFile(
      testing_support::DataPath("species-1000-mixedcase.fa"));
  for (const auto &R : testing_support::ParseFasta(Text)) {
    if (Seqs.size() == 60) break;
    Seqs.push_back(R.Seq);
    Abs.push_back((float(Seqs.size() % 7) * 0.37f + 0.001f) * Scale);
  }
}

TEST_F(WordIndexesTest, AgreeOnRealData) {
  std::vector<std::string> Seqs;
  std::vector<float> Abs;
  RealRecords(1.0f, Seqs, Abs);
  for (const unsigned k : {10u, 6u, 1u, 0u})
    ExpectIndexesAgree({k, 10}, Seqs, Abs);
  ExpectIndexesAgree({3, 0}, {"ACGTNACGTa", "acgtACGT", "AC", "", "NNNNNNNN"},
                     {1.0f, 2.5f, 1.0f, 3.0f, 1e-3f});
}

// Wheels the sorted index cannot search (a zero weight, which picks must
// skip) and large weights whose running sums round. Homopolymer tails give
// words with many occurrences in one record.
TEST_F(WordIndexesTest, AgreeOnOccurrenceWheelsThatMustBeWalked) {
  const std::string Tail = RandomLetters(40, 1) + std::string(300, 'A');
  for (const unsigned k : {0u, 1u, 2u}) {
    const WordIndexParams Words{k, 0};
    ExpectIndexesAgree(Words, {Tail, RandomLetters(50, 2), Tail, "AAAAAAAA"},
                       {2.0f, 0.0f, 1.0f, 3.0f});
    ExpectIndexesAgree(Words, {Tail, Tail, "CCCCCCCCACGT"}, {1e6f, 3e6f, 2.5f});
  }
}

// The sorted index reuses its previous build when the new input extends the
// old one; any other input must be indexed from scratch.
TEST_F(WordIndexesTest, ReuseOnlyAnExtendedInput) {
  const WordIndexParams Words{4, 2};
  std::vector<std::string> Seqs;
  std::vector<float> Abs;
  for (unsigned i = 0; i < 12; ++i) {
    Seqs.push_back(RandomLetters(60 + 7 * i, i % 5));
    Abs.push_back(1.0f + float(i));
  }
  auto BuildSorted = [&Words](const std::vector<std::string> &S,
                              const std::vector<float> &A) {
    SeqDB In, Out;
    In.Init(true);
    for (size_t i = 0; i < S.size(); ++i)
      In.AddSeq("x", S[i].data(), unsigned(S[i].size()));
    std::vector<float> OutAbs;
    BuildWordIndexFor(Words, false, In, A, Out, OutAbs);
  };
  const std::vector<std::string> Prefix(Seqs.begin(), Seqs.begin() + 8);
  const std::vector<float> PrefixAbs(Abs.begin(), Abs.begin() + 8);
  BuildSorted(Prefix, PrefixAbs);
  ExpectIndexesAgree(Words, Seqs, Abs);  // extends the previous input

  BuildSorted(Prefix, PrefixAbs);
  std::vector<float> Reweighed = Abs;
  Reweighed[2] = 7.5f;
  // Extends it, an old abundance differs.
  ExpectIndexesAgree(Words, Seqs, Reweighed);

  BuildSorted(Prefix, PrefixAbs);
  std::vector<std::string> Changed = Seqs;
  Changed[3][10] = Changed[3][10] == 'A' ? 'C' : 'A';
  ExpectIndexesAgree(Words, Changed, Abs);  // same length, one letter differs

  BuildSorted(Seqs, Abs);
  // Shorter than the previous input.
  ExpectIndexesAgree(Words, Prefix, PrefixAbs);
  ExpectIndexesAgree({5, 2}, Seqs, Abs);  // other word length
}

// Past the single-precision limit both indexes pick on the double wheel,
// pick for pick as its plain form; a zero weight makes the sorted index walk
// the wheel instead of searching it.
TEST_F(WordIndexesTest, AgreeOnTheDoubleWheel) {
  std::vector<std::string> Seqs;
  std::vector<float> Abs;
  RealRecords(1e6f, Seqs, Abs);
  const WordIndexParams Words{6, 10};
  ExpectIndexesAgree(Words, Seqs, Abs);
  EXPECT_TRUE(WordWheelIsDouble());
  Abs[5] = 0.0f;
  Seqs.push_back(Seqs[5]);
  Abs.push_back(0.0f);
  ExpectIndexesAgree(Words, Seqs, Abs);
}

// The build's threads each sort a run of records: any count gives the same
// index, built afresh or extended. Words of 9 letters are longer than the
// bucket table's prefix on this input and are ordered within their buckets.
TEST_F(WordIndexesTest, AnyBuildThreadCountGivesOneIndex) {
  std::vector<std::string> Seqs;
  std::vector<float> Abs;
  RealRecords(1.0f, Seqs, Abs);
  for (const unsigned Threads : {2u, 7u}) {
    sorted_index::SetBuildThreadsForTest(Threads);
    const WordIndexParams Words{Threads == 2 ? 9u : 5u, 10};
    const std::vector<std::string> Prefix(Seqs.begin(), Seqs.begin() + 40);
    const std::vector<float> PrefixAbs(Abs.begin(), Abs.begin() + 40);
    ExpectIndexesAgree(Words, Prefix, PrefixAbs);
    ExpectIndexesAgree(Words, Seqs, Abs);  // extends the previous input
  }
}

}  // namespace
