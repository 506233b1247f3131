#include <gtest/gtest.h>

#include <cmath>

#include "align/align.h"
#include "align/alnparams.h"
#include "align/mx.h"
#include "align_test_helpers.h"
#include "util/options.h"

namespace {

using align_test::CaptureLog;
using align_test::DefaultParams;

TEST(ScoringParameters, NucleotideMatrixCells) {
  AlnParams AP = DefaultParams();
  ASSERT_EQ(AP.SubstMx, GetNucSubstMx());
  const struct {
    char a, b;
    float Score;
  } Cases[] = {
      {'A', 'A', 1},  {'a', 'A', 1},  {'a', 'a', 1},  {'A', 'G', -2},
      {'T', 'U', -2}, {'u', 'T', -2}, {'U', 'u', 1},  {'c', 'g', -2},
      {'N', 'A', 0},  {'n', 'a', 0},  {'N', 'N', 0},  {'-', 'A', 0},
      {'R', 'R', 0},  {'.', '.', 0},  {0, 0, 0},      {'\xff', 'A', 0},
  };
  for (const auto &Case : Cases) {
    unsigned char a = (unsigned char)Case.a, b = (unsigned char)Case.b;
    EXPECT_EQ(GetNucSubstMx()[a][b], Case.Score) << Case.a << Case.b;
    EXPECT_EQ(GetNucSubstMx()[b][a], Case.Score) << "mirror " << Case.a << Case.b;
  }
  const MxBase &Store = GetNucSubstMxStore();
  EXPECT_STREQ(Store.m_Name, "NUCMX");
  EXPECT_STREQ(Store.m_Alpha, "ACGT");
  EXPECT_EQ(Store.m_RowCount, 256u);
  EXPECT_EQ(Store.m_ColCount, 256u);
}

TEST(ScoringParameters, MatrixIsBuiltOnlyOnce) {
  DefaultParams();
  SetNucSubstMx(5.0f, -7.0f);
  EXPECT_EQ(GetNucSubstMx()['A']['A'], 1.0f);
  EXPECT_EQ(GetNucSubstMx()['A']['C'], -2.0f);
}

void AlignAfterOptions(const std::vector<std::string> &Words) {
  ParseOptionsForTest(Words);
  SeqInfo A;
  A.m_Seq = "ACGT";
  A.m_L = 4;
  PathData PD;
  AlignGlobal(A, A, PD);
}

// The matrix is built once per process, so each case runs in a freshly
// started copy of the test binary.
TEST(ScoringParameters, WrongSignsAreFatalAtFirstAlignment) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char *Option, *Value, *Message;
  } Cases[] = {
      {"--match", "0", "Match score should be \\+ve"},
      {"--match", "-1", "Match score should be \\+ve"},
      {"--mismatch", "0", "Mismatch score should be -ve"},
      {"--mismatch", "3", "Mismatch score should be -ve"},
  };
  for (const auto &Case : Cases) {
    EXPECT_EXIT(AlignAfterOptions({"mivra", Case.Option, Case.Value}),
        testing::ExitedWithCode(1), Case.Message);
  }
}

TEST(ScoringParameters, OptionsChangeTheMatrixInAFreshProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ParseOptionsForTest({"mivra", "--match", "2", "--mismatch", "-3"});
        AlnParams AP;
        AP.Init(true);
        bool Ok = GetNucSubstMx()['A']['a'] == 2.0f &&
                  GetNucSubstMx()['G']['t'] == -3.0f &&
                  GetNucSubstMx()['N']['G'] == 0.0f;
        exit(Ok ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ScoringParameters, InitGivesAlignerScores) {
  AlnParams AP = DefaultParams();
  EXPECT_TRUE(AP.GetNucleo());
  EXPECT_EQ(AP.OpenA, -10.0f);
  EXPECT_EQ(AP.OpenB, -10.0f);
  EXPECT_EQ(AP.ExtA, -1.0f);
  EXPECT_EQ(AP.ExtB, -1.0f);
  for (float End : {AP.LOpenA, AP.LOpenB, AP.ROpenA, AP.ROpenB, AP.LExtA,
                    AP.LExtB, AP.RExtA, AP.RExtB})
    EXPECT_EQ(End, -0.5f);
  EXPECT_STREQ(AP.GetType(), "4");
  EXPECT_EQ(CaptureLog([&] { AP.LogMe(); }),
            "AlnParams(4) g=10.0 tg=0.5 e=1.0 te=0.5\n");

  AlnParams NotNucleo;
  NotNucleo.Init(false);
  EXPECT_FALSE(NotNucleo.GetNucleo());
  EXPECT_EQ(NotNucleo.SubstMx, GetNucSubstMx());  // used whatever the flag
}

TEST(ScoringParameters, TypesAndParameterLines) {
  AlnParams AP;
  AP.SetPenalties(GetNucSubstMx(), -3.0f, -1.0f);
  EXPECT_TRUE(AP.Is2());
  EXPECT_STREQ(AP.GetType(), "2");
  EXPECT_EQ(CaptureLog([&] { AP.LogMe(); }), "AlnParams(2) g=3.0 e=1.0\n");

  AP.SetPenalties(GetNucSubstMx(), -3.0f, -1.0f, -2.0f, -0.5f);
  EXPECT_FALSE(AP.Is2());
  EXPECT_TRUE(AP.Is4());
  EXPECT_EQ(CaptureLog([&] { AP.LogMe(); }),
            "AlnParams(4) g=3.0 tg=2.0 e=1.0 te=0.5\n");

  AP.RExtB = -0.25f;
  EXPECT_FALSE(AP.Is4());
  EXPECT_STREQ(AP.GetType(), "12");
  EXPECT_EQ(CaptureLog([&] { AP.LogMe(); }),
            "AlnParams(12) gA=-3.0 gB=-3.0 gAL=-2.0 gBL=-2.0 gAR=-2.0 "
            "gBR=-2.0 eA=-1.0 eB=-1.0 eAL=-0.5 eBL=-0.5 eAR=-0.5 "
            "eBR=-0.2\n");

  AP.SetPenalties(GetNucSubstMx(), std::nanf(""), -1.0f);
  EXPECT_STREQ(AP.GetType(), "12");  // a NaN equals nothing
}

TEST(ScoringParameters, ClearAndNucleoFlag) {
  AlnParams AP = DefaultParams();
  AP.Clear();
  EXPECT_EQ(AP.OpenA, 1000.0f);
  EXPECT_EQ(AP.RExtB, 1000.0f);
  EXPECT_FALSE(AP.NucleoSet);
  EXPECT_EXIT(AP.GetNucleo(), testing::ExitedWithCode(1),
              "alnparams\\([0-9]+\\) assert failed: NucleoSet");
  AlnParams Fresh;
  Fresh.UseNucSubstMx();
  EXPECT_EQ(Fresh.SubstMx, GetNucSubstMx());
}

}  // namespace
