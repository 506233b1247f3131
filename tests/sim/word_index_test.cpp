#include "sim/word_index.h"

#include <gtest/gtest.h>

#include <climits>

#include "sim_fixture.h"
#include "util/random.h"

namespace {

TEST(PickWeighted, RouletteOverWeights) {
  const std::vector<float> w = {0.0f, 3.0f, 0.0f, 1.0f};
  for (unsigned seed = 0; seed < 500; ++seed) {
    SeedRandom(seed);
    const uint32_t r = Random32();
    const float t = (float(r) * 4.0f) * 2.3283064e-10f;
    SeedRandom(seed);
    EXPECT_EQ(PickWeighted(w), t <= 3.0f ? 1u : 3u) << "seed " << seed;
  }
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

struct IndexFixture {
  SeqDB In, Out;
  std::vector<float> InAbs, OutAbs;
  IndexFixture(const std::vector<std::string> &Seqs, const std::vector<float> &Abs) {
    In.Init(true);
    Out.Init(true);
    for (size_t i = 0; i < Seqs.size(); ++i)
      In.AddSeq(("sp" + std::to_string(i) + "/ab=1").c_str(), Seqs[i].data(),
                unsigned(Seqs[i].size()));
    InAbs = Abs;
    BuildWordIndex(In, InAbs, Out, OutAbs);
  }
};

std::string Occurrences(unsigned Word) {
  std::string Text;
  for (const WordInfo *WI = g_WordInfos[Word]; WI != nullptr; WI = WI->Next)
    Text += std::to_string(WI->SeqIndex) + ":" + std::to_string(WI->Pos) + " ";
  return Text;
}

TEST(BuildWordIndex, FlanksCountsWeightsAndNewestFirst) {
  ParseOptionsForTest({"mivra", "--k", "2", "--flank", "1"});
  // "CG" = 6 and "GT" = 11; the 4-letter record is too short for any word.
  IndexFixture F({"ACGTAC", "TCGTAA", "ACGT"}, {1.5f, 2.0f, 4.0f});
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
  ParseOptionsForTest({"mivra"});
}

TEST(BuildWordIndex, WordLengthZeroHasOneWord) {
  ParseOptionsForTest({"mivra", "--k", "0", "--flank", "2"});
  IndexFixture F({"ACGTACG"}, {1.0f});
  EXPECT_EQ(g_WordCount, 1u);
  EXPECT_EQ(g_WordCounts[0], 3u);  // p = 2, 3, 4 while p < 7 - 2
  ParseOptionsForTest({"mivra"});
}

TEST(SetPickableWeights, OnlyRepeatedWordsKeepWeight) {
  ParseOptionsForTest({"mivra", "--k", "2", "--flank", "0"});
  IndexFixture F({"ACGA", "TTGG"}, {1.0f, 3.0f});
  // "AC" once, "CG" once, "GA" once, "TT" once, "TG" once, "GG" once.
  EXPECT_EXIT(SetPickableWeights(), ::testing::ExitedWithCode(1),
              "No word of length 2 occurs twice with positive abundance "
              "\\(--k 2, --flank 0\\)");
  IndexFixture G({"ACACA", "TTGG"}, {1.0f, 3.0f});
  SetPickableWeights();
  EXPECT_EQ(g_WordAbs[1], 2.0f);  // "AC" twice in record 0
  EXPECT_EQ(g_WordAbs[15], 0.0f);  // "TT" once
  ParseOptionsForTest({"mivra"});
}

TEST(SetPickableWeights, RefusesHugeWeightSums) {
  ParseOptionsForTest({"mivra", "--k", "1", "--flank", "0"});
  IndexFixture F({"AAAA"}, {1e9f});
  EXPECT_EXIT(SetPickableWeights(), ::testing::ExitedWithCode(1),
              "SubAbs too big");
  ParseOptionsForTest({"mivra"});
}

}  // namespace
