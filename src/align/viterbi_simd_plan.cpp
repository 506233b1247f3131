// The exactness check and the integer data of the vector kernels. Built
// without instruction-set flags: it runs before any kernel is entered.
#include <climits>
#include <cmath>
#include <cstring>

#include "align/viterbi_simd.h"
#include "util/mem.h"

namespace {

constexpr unsigned kByteValues = 256;
constexpr unsigned kNoClass = 0xff;
// Arrays start on 64-byte boundaries with this many spare entries in front
// (index -1 must be valid).
constexpr unsigned kFrontSlack = 32;
constexpr unsigned kArrayAlign = 32;  // in int16 entries: 64 bytes
// DOpen, DExt, two M rows, the D row and the scratch row.
constexpr unsigned kFixedArrays = 6;

// Doubled substitution scores by class of A and letter of B, with what the
// bound needs.
struct ScoreTables {
  uint8_t AClass[kByteValues];
  unsigned ClassCount = 0;
  int16_t Scores[kSimdMaxProfileRows][kByteValues];
  int MaxPositive = 0;  // largest doubled substitution score, at least 0
  int MaxNegative = 0;  // size of the lowest one, at least 0
};

// Integer twice Score when that is exact and within [Lo, Hi].
bool DoubledScore(float Score, int Lo, int Hi, int &Doubled) {
  double Twice = 2.0 * double(Score);
  if (!(Twice >= Lo && Twice <= Hi)) return false;  // also rejects NaN
  if (Twice != std::floor(Twice)) return false;
  Doubled = int(Twice);
  return true;
}

bool DoubledGap(float Score, int16_t &Doubled) {
  int Value = 0;
  if (!DoubledScore(Score, -kSimdMaxUnitScore, 0, Value)) return false;
  Doubled = int16_t(Value);
  return true;
}

// The twelve gap scores, doubled: I by row kind, D by column kind (left end,
// inside, right end).
struct GapTables {
  int16_t IOpen[kSimdRowKinds], IExt[kSimdRowKinds];
  int16_t DOpen[kSimdRowKinds], DExt[kSimdRowKinds];
  int Largest = 0;      // G: largest size of any of them
  int LargestIExt = 0;  // E: largest size of an extension of I
  int LeftEndRun(unsigned Letters) const;
};

// Largest size of a left-end gap of Letters letters, in either sequence.
int GapTables::LeftEndRun(unsigned Letters) const {
  long long RunA = -IOpen[kSimdRowFirst] -
                   (long long)(Letters - 1) * IExt[kSimdRowFirst];
  long long RunB = -DOpen[kSimdRowFirst] -
                   (long long)(Letters - 1) * DExt[kSimdRowFirst];
  long long Run = RunA > RunB ? RunA : RunB;
  return Run > INT_MAX ? INT_MAX : int(Run);
}

bool MakeGapTables(const AlnParams &AP, GapTables &G) {
  const float Scores[4][kSimdRowKinds] = {
      {AP.LOpenA, AP.OpenA, AP.ROpenA},
      {AP.LExtA, AP.ExtA, AP.RExtA},
      {AP.LOpenB, AP.OpenB, AP.ROpenB},
      {AP.LExtB, AP.ExtB, AP.RExtB},
  };
  int16_t *Tables[4] = {G.IOpen, G.IExt, G.DOpen, G.DExt};
  G.Largest = 0;
  for (unsigned t = 0; t < 4; ++t) {
    for (unsigned k = 0; k < kSimdRowKinds; ++k) {
      if (!DoubledGap(Scores[t][k], Tables[t][k])) return false;
      if (-Tables[t][k] > G.Largest) G.Largest = -Tables[t][k];
    }
  }
  for (unsigned k = 0; k < kSimdRowKinds; ++k)
    if (-G.IExt[k] > G.LargestIExt) G.LargestIExt = -G.IExt[k];
  return true;
}

void MarkLetters(const char *S, unsigned L, bool *Present,
                 unsigned char *List, unsigned &Count) {
  for (unsigned k = 0; k < kByteValues; ++k) Present[k] = false;
  Count = 0;
  for (unsigned k = 0; k < L; ++k) {
    unsigned char c = (unsigned char)S[k];
    if (Present[c]) continue;
    Present[c] = true;
    List[Count++] = c;
  }
}

// Groups the letters of A by their doubled scores against the letters of
// B; false when a score is not exact or there are too many groups.
bool MakeScoreTables(const char *A, unsigned LA, const char *B, unsigned LB,
                     const AlnParams &AP, ScoreTables &T) {
  bool InA[kByteValues], InB[kByteValues];
  unsigned char LettersA[kByteValues], LettersB[kByteValues];
  unsigned CountA = 0, CountB = 0;
  MarkLetters(A, LA, InA, LettersA, CountA);
  MarkLetters(B, LB, InB, LettersB, CountB);

  for (unsigned k = 0; k < kByteValues; ++k) T.AClass[k] = kNoClass;
  T.ClassCount = 0;
  T.MaxPositive = T.MaxNegative = 0;
  int16_t Row[kByteValues] = {};
  for (unsigned a = 0; a < CountA; ++a) {
    unsigned char x = LettersA[a];
    for (unsigned b = 0; b < CountB; ++b) {
      unsigned char y = LettersB[b];
      int Doubled = 0;
      if (!DoubledScore(AP.SubstMx[x][y], -kSimdMaxUnitScore,
                        kSimdMaxUnitScore, Doubled))
        return false;
      Row[y] = int16_t(Doubled);
      if (Doubled > T.MaxPositive) T.MaxPositive = Doubled;
      if (-Doubled > T.MaxNegative) T.MaxNegative = -Doubled;
    }
    unsigned Class = 0;
    for (; Class < T.ClassCount; ++Class) {
      bool Same = true;
      for (unsigned b = 0; b < CountB && Same; ++b)
        Same = T.Scores[Class][LettersB[b]] == Row[LettersB[b]];
      if (Same) break;
    }
    if (Class == T.ClassCount) {
      if (T.ClassCount == kSimdMaxProfileRows) return false;
      for (unsigned k = 0; k < kByteValues; ++k)
        T.Scores[Class][k] = InB[k] ? Row[k] : 0;
      ++T.ClassCount;
    }
    T.AClass[x] = uint8_t(Class);
  }
  return true;
}

// The bound on doubled values described with ViterbiSimdIsExact.
bool ValuesFit(unsigned LA, unsigned LB, const GapTables &G,
               const ScoreTables &T) {
  long long Longer = LA > LB ? LA : LB;
  long long Shorter = LA < LB ? LA : LB;
  long long LaneRoom = (long long)kSimdMaxLanes * G.LargestIExt;
  long long Low = (long long)G.LeftEndRun(unsigned(Longer)) +
                  T.MaxNegative * Shorter + 2ll * G.Largest + LaneRoom;
  long long High = T.MaxPositive * Shorter + LaneRoom + G.Largest;
  return Low <= kSimdValueLimit && High <= kSimdValueLimit;
}

bool CheckExact(const char *A, unsigned LA, const char *B, unsigned LB,
                const AlnParams &AP, GapTables &G, ScoreTables &T) {
  if (LA == 0 || LB == 0 || AP.SubstMx == nullptr) return false;
  return MakeGapTables(AP, G) && MakeScoreTables(A, LA, B, LB, AP, T) &&
         ValuesFit(LA, LB, G, T);
}

void Fill(int16_t *Array, unsigned From, unsigned To, int16_t Value) {
  for (unsigned c = From; c < To; ++c) Array[c] = Value;
}

}  // namespace

bool ViterbiSimdIsExact(const char *A, unsigned LA, const char *B,
                        unsigned LB, const AlnParams &AP) {
  GapTables G;
  ScoreTables T;
  return CheckExact(A, LA, B, LB, AP, G, T);
}

int16_t *AlignWorkspace::GrowSimdBlock(unsigned Entries) {
  if (Entries > m_SimdBlockEntries) {
    myfree(m_SimdBlock);
    m_SimdBlock = (int16_t *)mymalloc((Entries + kArrayAlign) *
                                      unsigned(sizeof(int16_t)));
    m_SimdBlockEntries = Entries;
  }
  uintptr_t Address = (uintptr_t)m_SimdBlock;
  uintptr_t AlignBytes = kArrayAlign * sizeof(int16_t);
  Address = (Address + AlignBytes - 1) / AlignBytes * AlignBytes;
  return (int16_t *)Address;
}

bool PlanViterbiSimd(AlignWorkspace &WS, const char *A, unsigned LA,
                     const char *B, unsigned LB, const AlnParams &AP,
                     ViterbiSimdPlan &Plan) {
  GapTables G;
  ScoreTables T;
  if (!CheckExact(A, LA, B, LB, AP, G, T)) return false;

  // Every array: kFrontSlack entries in front, then LB + 1 columns and the
  // padding, rounded up so that the next array starts aligned.
  unsigned Used = LB + 1 + kSimdRowPadding;
  unsigned Stride =
      (kFrontSlack + Used + kArrayAlign - 1) / kArrayAlign * kArrayAlign;
  int16_t *Base = WS.GrowSimdBlock((kFixedArrays + T.ClassCount) * Stride);
  int16_t *Arrays[kFixedArrays];
  for (unsigned k = 0; k < kFixedArrays; ++k)
    Arrays[k] = Base + k * Stride + kFrontSlack;
  int16_t *Profile = Base + kFixedArrays * Stride + kFrontSlack;

  for (unsigned k = 0; k < kSimdRowKinds; ++k) {
    Plan.IOpen[k] = G.IOpen[k];
    Plan.IExt[k] = G.IExt[k];
  }

  // D: left-end scores in column 0, right-end scores in column LB.
  int16_t *DOpen = Arrays[0], *DExt = Arrays[1];
  Fill(DOpen, 0, Used, G.DOpen[kSimdRowInner]);
  Fill(DExt, 0, Used, G.DExt[kSimdRowInner]);
  DOpen[0] = G.DOpen[kSimdRowFirst];
  DExt[0] = G.DExt[kSimdRowFirst];
  DOpen[LB] = G.DOpen[kSimdRowLast];
  DExt[LB] = G.DExt[kSimdRowLast];

  // Row 0: M(0, 0) = 0, minus infinity elsewhere and in every padding.
  for (unsigned k = 2; k < kFixedArrays; ++k)
    Fill(Arrays[k] - 1, 0, Used + 1, kSimdFloor);
  Arrays[2][0] = 0;

  for (unsigned r = 0; r < T.ClassCount; ++r) {
    int16_t *Row = Profile + r * Stride;
    for (unsigned c = 0; c < LB; ++c) Row[c] = T.Scores[r][(unsigned char)B[c]];
    Fill(Row, LB, Used, 0);
  }

  Plan.DOpen = DOpen;
  Plan.DExt = DExt;
  Plan.Profile = Profile;
  Plan.ProfileStride = Stride;
  memcpy(Plan.AClass, T.AClass, sizeof(Plan.AClass));
  Plan.MRow[0] = Arrays[2];
  Plan.MRow[1] = Arrays[3];
  Plan.DRow = Arrays[4];
  Plan.Scratch = Arrays[5];
  return true;
}
