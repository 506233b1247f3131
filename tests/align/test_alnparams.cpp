/*
 * Checks the nucleotide scoring set-up. Each AlignScores set has one 256 by 256 substitution
 * matrix, reached through GetNucSubstMx, GetNucSubstMxStore and GetAlignerParams, and AlnParams
 * holds the gap penalties the aligner pairs with it. Matrix cells are read by character in both
 * orders, and each set's matrix is shown to be built once and kept. Bad score signs end the
 * process at the first alignment, and the paths from both AlignGlobal forms and from the oracle
 * change as the scores change. AlnParams is checked for its default penalties, the type it reports
 * from which penalties agree, its log line, Clear and its nucleotide flag.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "align/align.h"
#include "align/align_workspace.h"
#include "align/alnparams.h"
#include "align/mx.h"
#include "align_test_helpers.h"

namespace {

using align_test::CaptureLog;
using align_test::DefaultParams;

// With the default scores (match 1, mismatch -2), only A, C, G, T and U score, in either case, and
// U and T count as different letters. N, R, gap, dot, NUL and a high byte score 0 against
// anything, themselves included.
TEST(ScoringParameters, NucleotideMatrixCells) {
  AlnParams AP = DefaultParams();
  float **Mx = GetNucSubstMx(AlignScores());
  ASSERT_EQ(AP.SubstMx, Mx);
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
    // Casting to unsigned char makes '\xff' index row 255; as a plain char it could be negative.
    unsigned char a = (unsigned char)Case.a, b = (unsigned char)Case.b;
    EXPECT_EQ(Mx[a][b], Case.Score) << Case.a << Case.b;
    // The matrix must be symmetric, so each pair is also read with its letters swapped.
    EXPECT_EQ(Mx[b][a], Case.Score) << "mirror " << Case.a << Case.b;
  }
  const MxBase &Store = GetNucSubstMxStore(AlignScores());
  EXPECT_STREQ(Store.m_Name, "NUCMX");
  EXPECT_STREQ(Store.m_Alpha, "ACGT");
  // Rows and columns span every byte value, so a sequence character indexes the matrix directly
  // with no translation.
  EXPECT_EQ(Store.m_RowCount, 256u);
  EXPECT_EQ(Store.m_ColCount, 256u);
}

// Several score sets live side by side: each has its own matrix, built at
// its first request and the same one at every later request.
TEST(ScoringParameters, EachScoreSetHasItsOwnMatrix) {
  const AlignScores Sets[] = {{1.0f, -2.0f}, {2.0f, -3.0f}, {5.0f, -7.0f}};
  float **First[3];
  // All three sets are requested before any is checked, so the loop below sees whether a later
  // request returns the first-built matrix even after other sets were built.
  for (unsigned i = 0; i < 3; ++i) First[i] = GetNucSubstMx(Sets[i]);
  for (unsigned i = 0; i < 3; ++i) {
    const AlignScores &S = Sets[i];
    float **Mx = GetNucSubstMx(S);
    EXPECT_EQ(Mx, First[i]) << "built once";
    // GetAlignerParams hands back the same object for a set each time, and that object points at
    // the same matrix.
    EXPECT_EQ(&GetAlignerParams(S), &GetAlignerParams(S));
    EXPECT_EQ(GetAlignerParams(S).SubstMx, Mx);
    EXPECT_EQ(Mx['A']['a'], S.Match) << i;
    EXPECT_EQ(Mx['G']['t'], S.Mismatch) << i;
    EXPECT_EQ(Mx['N']['G'], 0.0f) << i;
    // Each matrix is compared with every earlier set's matrix: no two sets share one.
    for (unsigned j = 0; j < i; ++j) EXPECT_NE(Mx, First[j]) << i << " " << j;
  }
}

// Any alignment will do here: the score check happens when aligning, so this gives the death test
// below something to run.
void AlignWith(const AlignScores &Scores) {
  SeqInfo A;
  A.m_Seq = "ACGT";
  A.m_L = 4;
  PathData PD;
  AlignGlobal(Scores, A, A, PD);
}

TEST(ScoringParameters, WrongSignsAreFatalAtFirstAlignment) {
  // The threadsafe style re-runs the test binary for each death test instead of forking the
  // current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    AlignScores Scores;
    const char *Message;
  } Cases[] = {
      {{0.0f, -2.0f}, "Match score should be \\+ve"},
      {{-1.0f, -2.0f}, "Match score should be \\+ve"},
      {{1.0f, 0.0f}, "Mismatch score should be -ve"},
      {{1.0f, 3.0f}, "Mismatch score should be -ve"},
  };
  // The expected message is a regular expression, which is why the plus sign is escaped.
  for (const auto &Case : Cases)
    EXPECT_EXIT(AlignWith(Case.Scores), testing::ExitedWithCode(1),
                Case.Message);
}

// The aligner reads its scores from its arguments. B has one letter more
// than A, three letters from the end: a gap inside costs 10 and a mismatch
// at most 2, so the default scores rather take three mismatches and a gap
// at the end (0.5); a dearer mismatch, or dearer matches lost, moves the gap
// inside. Score sets used in turn, on one workspace and on the default one,
// each keep their own answer, which is also the independent oracle's.
TEST(ScoringParameters, AlignmentsFollowTheirScores) {
  const std::string P = "ACGTTGCAAGCTTACGGATC";
  // Worked scores, with the 20 letters of P matching. Match 1, mismatch -2: the end path scores 20
  // - 6 - 0.5 = 13.5 against 23 - 10 = 13 inside. Mismatch -4: 7.5 against 13. Match 2, mismatch
  // -3: 30.5 against 36. Match 1, mismatch -1: 16.5 against 13.
  const std::string A = P + "CGT", B = P + "A" + "CGT";
  const std::string EndGap = std::string(23, 'M') + "I";
  const std::string InsideGap = std::string(20, 'M') + "I" + "MMM";
  const struct {
    AlignScores Scores;
    std::string Path;
  } Cases[] = {
      {{1.0f, -2.0f}, EndGap},
      {{1.0f, -4.0f}, InsideGap},
      {{2.0f, -3.0f}, InsideGap},
      {{1.0f, -1.0f}, EndGap},
  };
  SeqInfo SA, SB;
  SA.m_Seq = A.c_str();
  SA.m_L = unsigned(A.size());
  SB.m_Seq = B.c_str();
  SB.m_L = unsigned(B.size());
  AlignWorkspace WS;
  // A second round after all four sets shows that no set leaves behind anything that changes
  // another set's answer.
  for (unsigned Round = 0; Round < 2; ++Round) {
    for (const auto &Case : Cases) {
      const std::string Where = "match " + std::to_string(Case.Scores.Match) +
                                " mismatch " +
                                std::to_string(Case.Scores.Mismatch) +
                                " round " + std::to_string(Round);
      for (const bool Default : {false, true}) {
        PathData PD;
        if (Default)
          AlignGlobal(Case.Scores, SA, SB, PD);
        else
          AlignGlobal(WS, Case.Scores, SA, SB, PD);
        EXPECT_EQ(std::string(PD.Start), Case.Path) << Where;
        // Returns the path's block to the pool before the next alignment.
        PD.Free();
      }
      const align_test::OracleResult Oracle =
          align_test::OracleAlign(A, B, GetAlignerParams(Case.Scores));
      EXPECT_EQ(Oracle.Path, Case.Path) << Where;
    }
  }
}

TEST(ScoringParameters, InitGivesAlignerScores) {
  AlnParams AP = DefaultParams();
  EXPECT_TRUE(AP.GetNucleo());
  // Inside gaps cost 10 to open and 1 to extend. End gaps of both sequences, left and right, cost
  // 0.5 for opening and extending alike.
  EXPECT_EQ(AP.OpenA, -10.0f);
  EXPECT_EQ(AP.OpenB, -10.0f);
  EXPECT_EQ(AP.ExtA, -1.0f);
  EXPECT_EQ(AP.ExtB, -1.0f);
  for (float End : {AP.LOpenA, AP.LOpenB, AP.ROpenA, AP.ROpenB, AP.LExtA,
                    AP.LExtB, AP.RExtA, AP.RExtB})
    EXPECT_EQ(End, -0.5f);
  EXPECT_STREQ(AP.GetType(), "4");
  // The "4" line gives the penalties as positive magnitudes with one decimal.
  EXPECT_EQ(CaptureLog([&] { AP.LogMe(); }),
            "AlnParams(4) g=10.0 tg=0.5 e=1.0 te=0.5\n");

  AlnParams NotNucleo;
  NotNucleo.Init(false, AlignScores());
  EXPECT_FALSE(NotNucleo.GetNucleo());
  // The nucleotide matrix is used whatever the flag.
  EXPECT_EQ(NotNucleo.SubstMx, GetNucSubstMx(AlignScores()));
}

TEST(ScoringParameters, TypesAndParameterLines) {
  AlnParams AP;
  // Two penalties give type "2": one gap open and one extension for every gap, end gaps included.
  AP.SetPenalties(GetNucSubstMx(AlignScores()), -3.0f, -1.0f);
  EXPECT_TRUE(AP.Is2());
  EXPECT_STREQ(AP.GetType(), "2");
  EXPECT_EQ(CaptureLog([&] { AP.LogMe(); }), "AlnParams(2) g=3.0 e=1.0\n");

  // Four penalties give type "4": a separate open and extension for inside gaps and for end gaps.
  AP.SetPenalties(GetNucSubstMx(AlignScores()), -3.0f, -1.0f, -2.0f, -0.5f);
  EXPECT_FALSE(AP.Is2());
  EXPECT_TRUE(AP.Is4());
  EXPECT_EQ(CaptureLog([&] { AP.LogMe(); }),
            "AlnParams(4) g=3.0 tg=2.0 e=1.0 te=0.5\n");

  // Once a single end penalty differs from the others, the type falls to "12". Its line lists all
  // twelve values with their signs, and -0.25 shows as -0.2 at one decimal.
  AP.RExtB = -0.25f;
  EXPECT_FALSE(AP.Is4());
  EXPECT_STREQ(AP.GetType(), "12");
  EXPECT_EQ(CaptureLog([&] { AP.LogMe(); }),
            "AlnParams(12) gA=-3.0 gB=-3.0 gAL=-2.0 gBL=-2.0 gAR=-2.0 "
            "gBR=-2.0 eA=-1.0 eB=-1.0 eAL=-0.5 eBL=-0.5 eAR=-0.5 "
            "eBR=-0.2\n");

  // Even the two-penalty form reports "12" once a penalty is NaN.
  AP.SetPenalties(GetNucSubstMx(AlignScores()), std::nanf(""), -1.0f);
  EXPECT_STREQ(AP.GetType(), "12");  // a NaN equals nothing
}

TEST(ScoringParameters, ClearAndNucleoFlag) {
  AlnParams AP = DefaultParams();
  // Clear sets every penalty to 1000, checked here at the first and last field, and unsets
  // NucleoSet.
  AP.Clear();
  EXPECT_EQ(AP.OpenA, 1000.0f);
  EXPECT_EQ(AP.RExtB, 1000.0f);
  EXPECT_FALSE(AP.NucleoSet);
  // GetNucleo asserts that the flag was set, so reading it after Clear ends the process.
  EXPECT_EXIT(AP.GetNucleo(), testing::ExitedWithCode(1),
              "alnparams\\([0-9]+\\) assert failed: NucleoSet");
  AlnParams Fresh;
  // UseNucSubstMx alone is enough to attach a score set's matrix to a fresh object.
  Fresh.UseNucSubstMx(AlignScores());
  EXPECT_EQ(Fresh.SubstMx, GetNucSubstMx(AlignScores()));
}

}  // namespace
