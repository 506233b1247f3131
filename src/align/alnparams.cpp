#include "align/alnparams.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>

#include "align/mx.h"
#include "util/log.h"
#include "util/options.h"

static constexpr const char *kAssertModule = "alnparams";

namespace {

// Filled once by SetNucSubstMx and never destroyed, so that parameter sets
// may point into it until the process ends. Rows is published after the
// cells are written.
struct NucMatrix {
  Mx<float> Store;
  std::once_flag Built;
  std::atomic<float **> Rows{nullptr};
};

NucMatrix &Nuc() {
  static NucMatrix *const Matrix = new NucMatrix;
  return *Matrix;
}

constexpr unsigned kByteValues = 256;
constexpr const char *kNucleotides = "ACGTU";
constexpr float kClearedGapScore = 1000.0f;

// Default gap scores of the aligner.
constexpr float kInsideGapOpen = -10.0f;
constexpr float kInsideGapExt = -1.0f;
constexpr float kEndGapScore = -0.5f;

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

void BuildNucMx(NucMatrix &N, float Match, float Mismatch) {
  if (!(Match > 0)) Die("Match score should be +ve");
  if (!(Mismatch < 0)) Die("Mismatch score should be -ve");

  N.Store.Alloc("NUCMX", kByteValues, kByteValues, nullptr, UINT_MAX,
                UINT_MAX);
  strcpy(N.Store.m_Alpha, "ACGT");
  float **Rows = N.Store.m_Data;
  for (unsigned i = 0; i < kByteValues; ++i)
    for (unsigned j = 0; j < kByteValues; ++j) Rows[i][j] = 0.0f;

  for (const char *x = kNucleotides; *x != 0; ++x)
    for (const char *y = kNucleotides; *y != 0; ++y)
      SetAllCases(Rows, *x, *y, *x == *y ? Match : Mismatch);

  // N scores nothing against any nucleotide (it already does through the
  // zero fill; kept explicit so the table states it).
  for (const char *x = kNucleotides; *x != 0; ++x)
    SetAllCases(Rows, 'N', *x, 0.0f);
  N.Rows.store(Rows, std::memory_order_release);
}

}  // namespace

const MxBase &GetNucSubstMxStore() { return Nuc().Store; }

float **GetNucSubstMx() { return Nuc().Rows.load(std::memory_order_acquire); }

void SetNucSubstMx(float Match, float Mismatch) {
  NucMatrix &N = Nuc();
  std::call_once(N.Built, [&] { BuildNucMx(N, Match, Mismatch); });
}

const AlnParams &GetAlignerParams() {
  static const AlnParams Params = [] {
    AlnParams AP;
    AP.Init(true);
    return AP;
  }();
  return Params;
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
  SubstMx = GetNucSubstMx();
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
  SubstMx = GetNucSubstMx();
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
