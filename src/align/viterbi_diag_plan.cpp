// The anti-diagonal kernel's integer data: the substitution table by
// classes of letters, the reversed arrays by column, and the storage of
// boundaries and decisions. Built without instruction-set flags.
#include <cstring>

#include "align/viterbi_diag.h"
#include "align/viterbi_simd.h"
#include "util/mem.h"

namespace {

constexpr unsigned kByteValues = 256;
constexpr unsigned kFront = kDiagFront;
constexpr unsigned kStripeLanes = kDiagLanes * kDiagMaxVectors;
constexpr size_t kAlignBytes = 64;

int16_t Doubled(float Score) { return int16_t(2.0f * Score); }

// Distinct letters of S, in order of first appearance.
unsigned ListLetters(const char *S, unsigned L, unsigned char *List) {
  bool Seen[kByteValues] = {};
  unsigned Count = 0;
  for (unsigned k = 0; k < L; ++k) {
    unsigned char c = (unsigned char)S[k];
    if (!Seen[c]) {
      Seen[c] = true;
      List[Count++] = c;
    }
  }
  return Count;
}

// Classes of the letters of A (same doubled scores against every letter of
// B) and of B (same scores against every class of A), numbered from 1; 0 is
// the all-zero row and column. False when the table would not fit.
bool MakeTable(const char *A, unsigned LA, const char *B, unsigned LB,
               const AlnParams &AP, ViterbiDiagPlan &P,
               int16_t *BClassOf) {
  unsigned char LettersA[kByteValues], LettersB[kByteValues];
  unsigned CountA = ListLetters(A, LA, LettersA);
  unsigned CountB = ListLetters(B, LB, LettersB);

  unsigned char ARep[kByteValues];  // a letter of each A class
  unsigned AClasses = 0;
  uint8_t AClassOf[kByteValues] = {};
  for (unsigned a = 0; a < CountA; ++a) {
    const float *Row = AP.SubstMx[LettersA[a]];
    unsigned k = 0;
    for (; k < AClasses; ++k) {
      const float *Rep = AP.SubstMx[ARep[k]];
      bool Same = true;
      for (unsigned b = 0; b < CountB && Same; ++b)
        Same = Row[LettersB[b]] == Rep[LettersB[b]];
      if (Same) break;
    }
    if (k == AClasses) ARep[AClasses++] = LettersA[a];
    AClassOf[LettersA[a]] = uint8_t(k + 1);
  }

  unsigned char BRep[kByteValues];
  unsigned BClasses = 0;
  for (unsigned b = 0; b < CountB; ++b) {
    unsigned char y = LettersB[b];
    unsigned k = 0;
    for (; k < BClasses; ++k) {
      bool Same = true;
      for (unsigned a = 0; a < AClasses && Same; ++a)
        Same = AP.SubstMx[ARep[a]][y] == AP.SubstMx[ARep[a]][BRep[k]];
      if (Same) break;
    }
    if (k == BClasses) BRep[BClasses++] = y;
    BClassOf[y] = int16_t(k + 1);
  }

  const unsigned Columns = BClasses + 1;
  if ((AClasses + 1) * Columns > kDiagTableSize) return false;
  memset(P.Table, 0, sizeof(P.Table));
  for (unsigned a = 0; a < AClasses; ++a)
    for (unsigned b = 0; b < BClasses; ++b)
      P.Table[(a + 1) * Columns + b + 1] = Doubled(AP.SubstMx[ARep[a]][BRep[b]]);
  for (unsigned x = 0; x < kByteValues; ++x)
    P.AIndex[x] = int16_t(AClassOf[x] * Columns);
  return true;
}

// Carves 64-byte aligned pieces out of one block.
class Carver {
 public:
  explicit Carver(uint8_t *Base) : m_Next(Base) {}
  template <class T>
  T *Take(size_t Count) {
    T *p = (T *)m_Next;
    size_t Bytes = (Count * sizeof(T) + kAlignBytes - 1) / kAlignBytes * kAlignBytes;
    m_Next += Bytes;
    return p;
  }

 private:
  uint8_t *m_Next;
};

size_t Rounded(size_t Bytes) {
  return (Bytes + kAlignBytes - 1) / kAlignBytes * kAlignBytes;
}

void Fill(int16_t *Array, size_t Count, int16_t Value) {
  for (size_t k = 0; k < Count; ++k) Array[k] = Value;
}

}  // namespace

bool PlanViterbiDiag(AlignWorkspace &WS, const char *A, unsigned LA,
                     const char *B, unsigned LB, const AlnParams &AP,
                     ViterbiDiagPlan &P) {
  if (!ViterbiSimdIsExact(A, LA, B, LB, AP)) return false;
  int16_t BClassOf[kByteValues] = {};
  if (!MakeTable(A, LA, B, LB, AP, P, BClassOf)) return false;

  P.LA = LA;
  P.LB = LB;
  P.Blocks = (LA + kDiagLanes - 1) / kDiagLanes;
  P.Stripes = (P.Blocks + kDiagMaxVectors - 1) / kDiagMaxVectors;
  P.BlockSteps = LB + kStripeLanes;
  // Vector v reads column X - l at X = t - 32 v .. t + 1 - 32 v, for
  // t < BlockSteps: RevEnd - X + l runs from 0 to LB + 2 kStripeLanes - 1.
  P.RevEnd = LB + kStripeLanes;
  const size_t RevCount = LB + 2 * kStripeLanes;
  // Boundaries: read in whole vectors up to column BlockSteps + kDiagLanes.
  const size_t BoundCount = kFront + LB + kStripeLanes + 2 * kDiagLanes;
  const size_t LastCount = BoundCount;
  const size_t BitWords = size_t(P.Blocks) * P.BlockSteps;
  const size_t Bytes = kAlignBytes + 3 * Rounded(RevCount * 2) +
                       2 * Rounded(BoundCount * 2) + 2 * Rounded(LastCount * 2) +
                       kDiagBitKinds * Rounded(BitWords * 4) + Rounded(LB + 1);
  Carver C(WS.GrowDiagBlock(Bytes));

  int16_t *BIndexRev = C.Take<int16_t>(RevCount);
  int16_t *DOpenRev = C.Take<int16_t>(RevCount);
  int16_t *DExtRev = C.Take<int16_t>(RevCount);
  for (size_t p = 0; p < RevCount; ++p) {
    long long Col = (long long)P.RevEnd - (long long)p;
    bool Letter = Col >= 0 && Col < (long long)LB;
    BIndexRev[p] = Letter ? BClassOf[(unsigned char)B[Col]] : 0;
    float Open = AP.OpenB, Ext = AP.ExtB;
    if (Col == 0) {
      Open = AP.LOpenB;
      Ext = AP.LExtB;
    } else if (Col == (long long)LB) {
      Open = AP.ROpenB;
      Ext = AP.RExtB;
    }
    DOpenRev[p] = Doubled(Open);
    DExtRev[p] = Doubled(Ext);
  }
  P.BIndexRev = BIndexRev;
  P.DOpenRev = DOpenRev;
  P.DExtRev = DExtRev;

  const float IOpen[3] = {AP.LOpenA, AP.OpenA, AP.ROpenA};
  const float IExt[3] = {AP.LExtA, AP.ExtA, AP.RExtA};
  for (unsigned k = 0; k < 3; ++k) {
    P.IOpen[k] = Doubled(IOpen[k]);
    P.IExt[k] = Doubled(IExt[k]);
  }

  // Above row 0 everything is minus infinity.
  P.DBound = C.Take<int16_t>(BoundCount) + kFront;
  P.BestBound = C.Take<int16_t>(BoundCount) + kFront;
  Fill(P.DBound - kFront, BoundCount, kSimdFloor);
  Fill(P.BestBound - kFront, BoundCount, kSimdFloor);
  P.BestLast = C.Take<int16_t>(LastCount) + kFront;
  P.DLast = C.Take<int16_t>(LastCount) + kFront;
  for (unsigned k = 0; k < kDiagBitKinds; ++k) P.Bits[k] = C.Take<uint32_t>(BitWords);
  P.LastOpen = C.Take<uint8_t>(LB + 1);
  return true;
}

uint8_t *AlignWorkspace::GrowDiagBlock(size_t Bytes) {
  if (Bytes > m_DiagBlockBytes) {
    myfree(m_DiagBlock);
    m_DiagBlock = (uint8_t *)mymalloc(unsigned(Bytes + kAlignBytes));
    m_DiagBlockBytes = Bytes;
  }
  uintptr_t Address = (uintptr_t)m_DiagBlock;
  Address = (Address + kAlignBytes - 1) / kAlignBytes * kAlignBytes;
  return (uint8_t *)Address;
}
