#include "align/alnparams.h"

#include <cctype>
#include <cstring>

#include "align/mx.h"
#include "util/log.h"
#include "util/options.h"

static constexpr const char *kAssertModule = "alnparams";

float **g_NucSubstMx = nullptr;

namespace {

// Built before main and kept until exit; filled once by SetNucSubstMx.
Mx<float> g_NucMx;
bool g_NucMxBuilt = false;

constexpr unsigned kByteValues = 256;
constexpr const char *kNucleotides = "ACGTU";
constexpr float kClearedGapScore = 1000.0f;

// Default gap scores of the aligner.
constexpr float kInsideGapOpen = -10.0f;
constexpr float kInsideGapExt = -1.0f;
constexpr float kEndGapScore = -0.5f;

void SetBothWays(unsigned char x, unsigned char y, float Score) {
  g_NucSubstMx[x][y] = Score;
  g_NucSubstMx[y][x] = Score;
}

// Every mix of cases of x and y, both ways round.
void SetAllCases(char x, char y, float Score) {
  unsigned char X = (unsigned char)toupper(x), lx = (unsigned char)tolower(x);
  unsigned char Y = (unsigned char)toupper(y), ly = (unsigned char)tolower(y);
  SetBothWays(X, Y, Score);
  SetBothWays(lx, ly, Score);
  SetBothWays(X, ly, Score);
  SetBothWays(lx, Y, Score);
}

}  // namespace

const MxBase &GetNucSubstMxStore() { return g_NucMx; }

void SetNucSubstMx(float Match, float Mismatch) {
  if (g_NucMxBuilt) return;
  g_NucMxBuilt = true;

  if (!(Match > 0)) Die("Match score should be +ve");
  if (!(Mismatch < 0)) Die("Mismatch score should be -ve");

  g_NucMx.Alloc("NUCMX", kByteValues, kByteValues, nullptr, UINT_MAX,
                UINT_MAX);
  strcpy(g_NucMx.m_Alpha, "ACGT");
  for (unsigned i = 0; i < kByteValues; ++i)
    for (unsigned j = 0; j < kByteValues; ++j) g_NucMx.m_Data[i][j] = 0.0f;
  g_NucSubstMx = g_NucMx.m_Data;

  for (const char *x = kNucleotides; *x != 0; ++x)
    for (const char *y = kNucleotides; *y != 0; ++y)
      SetAllCases(*x, *y, *x == *y ? Match : Mismatch);

  // N scores nothing against any nucleotide (it already does through the
  // zero fill; kept explicit so the table states it).
  for (const char *x = kNucleotides; *x != 0; ++x) SetAllCases('N', *x, 0.0f);
}

void AlnParams::Clear() {
  OpenA = OpenB = ExtA = ExtB = kClearedGapScore;
  LOpenA = LOpenB = ROpenA = ROpenB = kClearedGapScore;
  LExtA = LExtB = RExtA = RExtB = kClearedGapScore;
  Nucleo = false;
  NucleoSet = false;
}

void AlnParams::Init(bool IsNucleo) {
  Clear();
  NucleoSet = true;
  Nucleo = IsNucleo;

  // The nucleotide matrix is used whatever IsNucleo says.
  SetNucSubstMx(float(opt_match), float(opt_mismatch));
  SubstMx = g_NucSubstMx;
  asserta(SubstMx != 0);

  OpenA = OpenB = kInsideGapOpen;
  ExtA = ExtB = kInsideGapExt;
  LOpenA = LOpenB = ROpenA = ROpenB = kEndGapScore;
  LExtA = LExtB = RExtA = RExtB = kEndGapScore;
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

void AlnParams::UseNucSubstMx() {
  SetNucSubstMx(float(opt_match), float(opt_mismatch));
  SubstMx = g_NucSubstMx;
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
