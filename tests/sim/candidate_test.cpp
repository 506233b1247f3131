#include "sim/candidate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "sim_fixture.h"
#include "util/random.h"

namespace {

std::string SegsText(const std::vector<Seg> &Segs) {
  std::string Text;
  for (const Seg &S : Segs)
    Text += "(" + std::to_string(S.SpecIndex) + "," + std::to_string(S.ChPos) +
            "," + std::to_string(S.SpecPos) + "," + std::to_string(S.Length) +
            ")";
  return Text;
}

TEST(MergeSegs, PairwiseOnePass) {
  struct Case {
    std::vector<Seg> In;
    const char *Expected;
  } const cases[] = {
      {{{0, 0, 0, 10}, {0, 10, 10, 10}}, "(0,0,0,20)"},
      {{{0, 0, 0, 10}, {0, 10, 10, 10}, {0, 20, 20, 5}}, "(0,0,0,20)(0,20,20,5)"},
      {{{0, 0, 0, 10}, {1, 10, 10, 10}}, "(0,0,0,10)(1,10,10,10)"},
      {{{0, 0, 0, 10}, {0, 10, 11, 10}}, "(0,0,0,10)(0,10,11,10)"},
      {{{2, 0, 5, 10}}, "(2,0,5,10)"},
      {{}, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(SegsText(MergeSegs(c.In)), c.Expected);
}

TEST(PathIdentity, Table) {
  struct Case {
    const char *A, *B, *Path;
    double Expected;
  } const cases[] = {
      {"ACGU", "ACGT", "MMMM", 1.0},  // U against T is bad and leaves the denominator
      {"ACGT", "ACGT", "", 0.0},
      {"ACGT", "AGT", "DMMM", 2.0 / 3.0},
      {"acgt", "ACGT", "MMMM", 1.0},
      {"ACXT", "ACGT", "MMMM", 1.0},  // X is bad: 3 of 4 - 1
      {"NNNN", "ACGT", "MMMM", 0.0},
      {"UU", "UU", "MM", 0.0},  // every column bad: m - bad is 0
      {"AC", "CA", "IMD", 0.5},
      {"ACGT", "ACGT", "M?MMM", 1.0},  // other characters are skipped
  };
  for (const Case &c : cases)
    EXPECT_DOUBLE_EQ(PathIdentity(c.A, c.B, c.Path), c.Expected)
        << c.A << " " << c.B << " " << c.Path;
}

TEST(ChimeraAbundance, FixedNoiseAndDraws) {
  ParseOptionsForTest({"mivra", "--mivra_chab", "7.5"});
  SeedRandom(3);
  EXPECT_EQ(ChimeraAbundance(10.0f, 20.0f, 0.5f), 7.5f);
  const uint32_t Next = Random32();
  SeedRandom(3);
  EXPECT_EQ(Random32(), Next) << "no draw with --mivra_chab";

  ParseOptionsForTest({"mivra"});
  EXPECT_EQ(ChimeraAbundance(3.0f, 5.0f, 0.25f), (3.0f * 5.0f) * 0.25f);

  ParseOptionsForTest({"mivra", "--mivra_abnoisepct", "1"});
  SeedRandom(3);
  EXPECT_EQ(ChimeraAbundance(3.0f, 5.0f, 0.25f), 3.75f);
  SeedRandom(3);
  Random32();
  Random32();
  const uint32_t Third = Random32();
  SeedRandom(3);
  ChimeraAbundance(3.0f, 5.0f, 0.25f);
  EXPECT_EQ(Random32(), Third) << "two draws for the noise";

  ParseOptionsForTest({"mivra", "--mivra_abnoisepct", "100"});
  for (unsigned seed = 0; seed < 200; ++seed) {
    SeedRandom(seed);
    const uint32_t r1 = Random32(), r2 = Random32();
    const float d = float(r2 % 100u);
    const float noise = (r1 % 2 == 0) ? d / 100.0f + 1.0f : d / -100.0f + 1.0f;
    SeedRandom(seed);
    const float Ab = ChimeraAbundance(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(Ab, noise);
    EXPECT_GE(Ab, 0.0099f);
    EXPECT_LE(Ab, 1.99f);
  }
  ParseOptionsForTest({"mivra"});
}

class TryChimeraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ParseOptionsForTest({"mivra"});
    g_WordLength = 10;
  }
  void TearDown() override { ParseOptionsForTest({"mivra"}); }
};

TEST_F(TryChimeraTest, BuildsLabelsAndSequence) {
  std::string X = RandomLetters(100, 11), Y = RandomLetters(100, 12);
  std::copy(X.begin() + 40, X.begin() + 50, Y.begin() + 40);  // shared word
  SpeciesFixture F({X, Y});
  const std::vector<float> Abs = {1.0f, 2.0f};
  ChimeraRecord Rec;
  float ChAb = 0, Top = 0;
  ASSERT_TRUE(TryChimera(0, F.DB, Abs, 1.0f, WordInfo{0, 40, nullptr},
                         WordInfo{1, 40, nullptr}, Rec, ChAb, Top));
  EXPECT_EQ(ChAb, 2.0f);
  EXPECT_EQ(Rec.L, 100u);
  EXPECT_EQ(std::string(Rec.Seq, Rec.L), X.substr(0, 46) + Y.substr(46));
  const std::string Label = Rec.Label;
  EXPECT_EQ(Label.rfind("ch0/ab=2/sp0:0-45/sp1:46-99/N=2/top=sp", 0), 0u) << Label;
  EXPECT_GT(Top, 50.0f);
  EXPECT_LT(Top, 100.0f);
  Rec.Release();
}

TEST_F(TryChimeraTest, RepeatedSegmentIsRejected) {
  std::string X = RandomLetters(100, 21);
  std::string Y = "GG" + X.substr(0, 60) + RandomLetters(38, 22);
  SpeciesFixture F({X, Y});
  ChimeraRecord Rec;
  float ChAb = 0, Top = -7;
  EXPECT_FALSE(TryChimera(0, F.DB, {1.0f, 1.0f}, 1.0f, WordInfo{0, 40, nullptr},
                          WordInfo{1, 42, nullptr}, Rec, ChAb, Top));
  EXPECT_EQ(g_SameSegRejectCount, 1u);
  EXPECT_EQ(Rec.Label, nullptr);
  EXPECT_EQ(Top, -7.0f);
}

TEST_F(TryChimeraTest, SelfChimeraNeverRepeatsASegment) {
  std::string X = RandomLetters(200, 31);
  std::copy(X.begin() + 20, X.begin() + 30, X.begin() + 120);
  SpeciesFixture F({X});
  ChimeraRecord Rec;
  float ChAb = 0, Top = 0;
  EXPECT_TRUE(TryChimera(4, F.DB, {1.0f}, 1.0f, WordInfo{0, 120, nullptr},
                         WordInfo{0, 20, nullptr}, Rec, ChAb, Top));
  EXPECT_EQ(std::string(Rec.Label).rfind("ch4/ab=1/sp0:0-125/sp0:26-199/N=2/", 0),
            0u)
      << Rec.Label;
  Rec.Release();
}

TEST_F(TryChimeraTest, WordBytesMustMatchBeforeAnyDraw) {
  std::string X = RandomLetters(100, 41);
  std::string Y = X;
  std::transform(Y.begin(), Y.end(), Y.begin(), ::tolower);
  SpeciesFixture F({X, Y});
  ParseOptionsForTest({"mivra", "--mivra_abnoisepct", "5"});
  SeedRandom(9);
  const uint32_t First = Random32();
  SeedRandom(9);
  ChimeraRecord Rec;
  float ChAb = 0, Top = 0;
  EXPECT_FALSE(TryChimera(0, F.DB, {1.0f, 1.0f}, 1.0f, WordInfo{0, 40, nullptr},
                          WordInfo{1, 40, nullptr}, Rec, ChAb, Top));
  EXPECT_EQ(g_WordMismatchCount, 1u);
  EXPECT_EQ(Random32(), First);
}

TEST_F(TryChimeraTest, AbundanceOutOfRangeFailsTheAttempt) {
  std::string X = RandomLetters(100, 51), Y = RandomLetters(100, 52);
  std::copy(X.begin() + 40, X.begin() + 50, Y.begin() + 40);
  SpeciesFixture F({X, Y});
  ChimeraRecord Rec;
  float ChAb = 0, Top = 0;
  // 1e-30 x 1e-30 underflows to 0 in single precision.
  EXPECT_FALSE(TryChimera(0, F.DB, {1e-30f, 1e-30f}, 1.0f,
                          WordInfo{0, 40, nullptr}, WordInfo{1, 40, nullptr},
                          Rec, ChAb, Top));
  EXPECT_EQ(g_AbundanceRejectCount, 1u);
  EXPECT_EQ(Rec.Label, nullptr);
}

}  // namespace
