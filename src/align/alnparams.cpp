#include "align/alnparams.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

#include "align/mx.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "alnparams";

namespace {

constexpr unsigned kByteValues = 256;
constexpr const char *kNucleotides = "ACGTU";
constexpr float kClearedGapScore = 1000.0f;

// Default gap scores of the aligner.
constexpr float kInsideGapOpen = -10.0f;
constexpr float kInsideGapExt = -1.0f;
constexpr float kEndGapScore = -0.5f;

// The matrix and the aligner's parameter set of one score set. Made at the
// first request for the scores and never destroyed, so that parameter sets
// may point into the matrix until the process ends.
struct ScoreSet {
  AlignScores Scores;
  Mx<float> Store;
  AlnParams Params;
};

// Every score set asked for so far; a run asks for one, tests for a few.
struct ScoreSetRegistry {
  std::mutex Lock;
  std::vector<const ScoreSet *> Sets;
};

ScoreSetRegistry &Registry() {
  static ScoreSetRegistry *const Sets = new ScoreSetRegistry;
  return *Sets;
}

void SetBothWays(float **Rows, unsigned char x, unsigned char y,
                 float Score) {
  Rows[x][y] = Score;
  Rows[y][x] = Score;
}

// Every mix of cases of x and y, both ways round.
void SetAllCases(float **Rows, char x, char y, float Score) {
  unsigned char X = (unsigned char)toupper(x), lx = (unsigned char)tolower(x);
  unsigned char Y = (unsigned char)toupper(y), ly = (unsigned char)tolower(y);
  SetBothWays(Rows, X, Y, Score);
  SetBothWays(Rows, lx, ly, Score);
  SetBothWays(Rows, X, ly, Score);
  SetBothWays(Rows, lx, Y, Score);
}

void CheckScores(const AlignScores &Scores) {
  if (!(Scores.Match > 0)) Die("Match score should be +ve");
  if (!(Scores.Mismatch < 0)) Die("Mismatch score should be -ve");
}

void BuildNucMx(Mx<float> &Store, const AlignScores &Scores) {
  Store.Alloc("NUCMX", kByteValues, kByteValues, nullptr, UINT_MAX, UINT_MAX);
  strcpy(Store.m_Alpha, "ACGT");
  float **Rows = Store.m_Data;
  for (unsigned i = 0; i < kByteValues; ++i)
    for (unsigned j = 0; j < kByteValues; ++j) Rows[i][j] = 0.0f;

  for (const char *x = kNucleotides; *x != 0; ++x)
    for (const char *y = kNucleotides; *y != 0; ++y)
      SetAllCases(Rows, *x, *y, *x == *y ? Scores.Match : Scores.Mismatch);

  // N scores nothing against any nucleotide (it already does through the
  // zero fill; kept explicit so the table states it).
  for (const char *x = kNucleotides; *x != 0; ++x)
    SetAllCases(Rows, 'N', *x, 0.0f);
}

// The aligner's gap scores around the matrix Mx.
void SetAlignerScores(AlnParams &AP, bool IsNucleo, float **Mx) {
  AP.Clear();
  AP.NucleoSet = true;
  AP.Nucleo = IsNucleo;
  AP.SubstMx = Mx;
  asserta(AP.SubstMx != 0);
  AP.OpenA = AP.OpenB = kInsideGapOpen;
  AP.ExtA = AP.ExtB = kInsideGapExt;
  AP.LOpenA = AP.LOpenB = AP.ROpenA = AP.ROpenB = kEndGapScore;
  AP.LExtA = AP.LExtB = AP.RExtA = AP.RExtB = kEndGapScore;
}

const ScoreSet &ScoreSetFor(const AlignScores &Scores) {
  // Checked before the lock is taken: the fatal error then ends the run, or
  // unwinds to a scoring thread's trap, holding nothing.
  CheckScores(Scores);
  ScoreSetRegistry &R = Registry();
  std::lock_guard<std::mutex> Guard(R.Lock);
  for (const ScoreSet *Set : R.Sets)
    if (Set->Scores == Scores) return *Set;
  ScoreSet *Set = new ScoreSet;
  Set->Scores = Scores;
  BuildNucMx(Set->Store, Scores);
  // The nucleotide matrix is used whatever the alphabet.
  SetAlignerScores(Set->Params, true, Set->Store.m_Data);
  R.Sets.push_back(Set);
  return *Set;
}

}  // namespace

const MxBase &GetNucSubstMxStore(const AlignScores &Scores) {
  return ScoreSetFor(Scores).Store;
}

float **GetNucSubstMx(const AlignScores &Scores) {
  return ScoreSetFor(Scores).Store.m_Data;
}

const AlnParams &GetAlignerParams(const AlignScores &Scores) {
  return ScoreSetFor(Scores).Params;
}

void AlnParams::Clear() {
  OpenA = OpenB = ExtA = ExtB = kClearedGapScore;
  LOpenA = LOpenB = ROpenA = ROpenB = kClearedGapScore;
  LExtA = LExtB = RExtA = RExtB = kClearedGapScore;
  Nucleo = false;
  NucleoSet = false;
}

void AlnParams::Init(bool IsNucleo, const AlignScores &Scores) {
  SetAlignerScores(*this, IsNucleo, GetNucSubstMx(Scores));
}

void AlnParams::SetPenalties(float **Mx, float Open, float Ext) {
  SubstMx = Mx;
  OpenA = OpenB = LOpenA = LOpenB = ROpenA = ROpenB = Open;
  ExtA = ExtB = LExtA = LExtB = RExtA = RExtB = Ext;
}

void AlnParams::SetPenalties(float **Mx, float Open, float Ext,
                             float TermOpen, float TermExt) {
  SubstMx = Mx;
  OpenA = OpenB = Open;
  ExtA = ExtB = Ext;
  LOpenA = LOpenB = ROpenA = ROpenB = TermOpen;
  LExtA = LExtB = RExtA = RExtB = TermExt;
}

void AlnParams::UseNucSubstMx(const AlignScores &Scores) {
  SubstMx = GetNucSubstMx(Scores);
  asserta(SubstMx != 0);
}

bool AlnParams::GetNucleo() const {
  asserta(NucleoSet);
  return Nucleo;
}

bool AlnParams::Is2() const {
  float g = OpenA;
  float e = ExtA;
  return OpenB == g && LOpenA == g && LOpenB == g && ROpenA == g &&
         ROpenB == g && ExtB == e && LExtA == e && LExtB == e && RExtA == e &&
         RExtB == e;
}

bool AlnParams::Is4() const {
  float g = OpenA;
  float tg = LOpenA;
  float e = ExtA;
  float te = LExtA;
  return OpenB == g && LOpenB == tg && ROpenA == tg && ROpenB == tg &&
         ExtB == e && LExtB == te && RExtA == te && RExtB == te;
}

const char *AlnParams::GetType() const {
  if (Is2()) return "2";
  if (Is4()) return "4";
  return "12";
}

void AlnParams::LogMe() const {
  Log("AlnParams(%s)", GetType());
  if (Is2())
    Log(" g=%.1f e=%.1f", -OpenA, -ExtA);
  else if (Is4())
    Log(" g=%.1f tg=%.1f e=%.1f te=%.1f", -OpenA, -LOpenA, -ExtA, -LExtA);
  else
    Log(" gA=%.1f gB=%.1f gAL=%.1f gBL=%.1f gAR=%.1f gBR=%.1f eA=%.1f eB=%.1f "
        "eAL=%.1f eBL=%.1f eAR=%.1f eBR=%.1f",
        OpenA, OpenB, LOpenA, LOpenB, ROpenA, ROpenB, ExtA, ExtB, LExtA, LExtB,
        RExtA, RExtB);
  Log("\n");
}
