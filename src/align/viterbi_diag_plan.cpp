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
// B) and of B (same scores against every class of A), numbered from 0, and
// a letter of each.
struct LetterClasses {
  unsigned ACount = 0, BCount = 0;
  unsigned char ARep[kByteValues], BRep[kByteValues];
  uint8_t AOf[kByteValues] = {}, BOf[kByteValues] = {};
};

void MakeClasses(const char *A, unsigned LA, const char *B, unsigned LB,
                 const AlnParams &AP, LetterClasses &C) {
  unsigned char LettersA[kByteValues], LettersB[kByteValues];
  unsigned CountA = ListLetters(A, LA, LettersA);
  unsigned CountB = ListLetters(B, LB, LettersB);

  for (unsigned a = 0; a < CountA; ++a) {
    const float *Row = AP.SubstMx[LettersA[a]];
    unsigned k = 0;
    for (; k < C.ACount; ++k) {
      const float *Rep = AP.SubstMx[C.ARep[k]];
      bool Same = true;
      for (unsigned b = 0; b < CountB && Same; ++b)
        Same = Row[LettersB[b]] == Rep[LettersB[b]];
      if (Same) break;
    }
    if (k == C.ACount) C.ARep[C.ACount++] = LettersA[a];
    C.AOf[LettersA[a]] = uint8_t(k);
  }

  for (unsigned b = 0; b < CountB; ++b) {
    unsigned char y = LettersB[b];
    unsigned k = 0;
    for (; k < C.BCount; ++k) {
      bool Same = true;
      for (unsigned a = 0; a < C.ACount && Same; ++a)
        Same = AP.SubstMx[C.ARep[a]][y] == AP.SubstMx[C.ARep[a]][C.BRep[k]];
      if (Same) break;
    }
    if (k == C.BCount) C.BRep[C.BCount++] = y;
    C.BOf[y] = uint8_t(k);
  }
}

// The word table, row 0 and column 0 zero, classes from 1; the B index of
// each letter in BIndexOf. False when it would not fit.
bool MakeWordTable(const LetterClasses &C, const AlnParams &AP,
                   ViterbiDiagPlan &P, int16_t *BIndexOf) {
  const unsigned Columns = C.BCount + 1;
  if ((C.ACount + 1) * Columns > kDiagTableSize) return false;
  memset(P.Table, 0, sizeof(P.Table));
  for (unsigned a = 0; a < C.ACount; ++a)
    for (unsigned b = 0; b < C.BCount; ++b)
      P.Table[(a + 1) * Columns + b + 1] = Doubled(AP.SubstMx[C.ARep[a]][C.BRep[b]]);
  for (unsigned x = 0; x < kByteValues; ++x) {
    P.AIndex[x] = int16_t((C.AOf[x] + 1) * Columns);
    BIndexOf[x] = int16_t(C.BOf[x] + 1);
  }
  return true;
}

// The byte table: entry a x (classes of B) + b in the high byte of an
// index word (see kDiagByteOutside). A class that scores 0 against every
// class of the other sequence (N and the other ambiguity codes with the
// default scores) takes the outside index, which looks up 0 without an
// entry: 16S with its ambiguity codes then needs one shuffle, not two.
// False when the table would not fit.
bool MakeByteTable(const LetterClasses &C, const AlnParams &AP,
                   ViterbiDiagPlan &P, int16_t *BIndexOf) {
  auto Score = [&](unsigned a, unsigned b) {
    return Doubled(AP.SubstMx[C.ARep[a]][C.BRep[b]]);
  };
  // Entry numbers of the classes that score something; -1 for the others.
  int ARow[kByteValues], BColumn[kByteValues];
  unsigned Rows = 0, Columns = 0;
  for (unsigned a = 0; a < C.ACount; ++a) {
    bool Zero = true;
    for (unsigned b = 0; b < C.BCount && Zero; ++b) Zero = Score(a, b) == 0;
    ARow[a] = Zero ? -1 : int(Rows++);
  }
  for (unsigned b = 0; b < C.BCount; ++b) {
    bool Zero = true;
    for (unsigned a = 0; a < C.ACount && Zero; ++a) Zero = Score(a, b) == 0;
    BColumn[b] = Zero ? -1 : int(Columns++);
  }
  const unsigned Entries = Rows * Columns;
  if (Entries > kDiagByteTableSize) return false;
  memset(P.ByteTable, 0, sizeof(P.ByteTable));
  for (unsigned a = 0; a < C.ACount; ++a) {
    for (unsigned b = 0; b < C.BCount; ++b) {
      if (ARow[a] < 0 || BColumn[b] < 0) continue;
      const int Value = Score(a, b);
      if (Value < INT8_MIN || Value > INT8_MAX) return false;
      const unsigned Entry = unsigned(ARow[a]) * Columns + unsigned(BColumn[b]);
      int8_t *Half = P.ByteTable[Entry / kDiagByteTableHalf];
      Half[Entry % kDiagByteTableHalf] = int8_t(Value);
      Half[Entry % kDiagByteTableHalf + kDiagByteTableHalf] = int8_t(Value);
    }
  }
  P.TwoByteTables = Entries > kDiagByteTableHalf;
  // The low byte of an A index is a set top bit, so the low byte of every
  // looked-up word is 0 and the high byte holds the score.
  for (unsigned x = 0; x < kByteValues; ++x) {
    const int Row = ARow[C.AOf[x]], Column = BColumn[C.BOf[x]];
    P.AIndex[x] = Row < 0 ? int16_t(kDiagByteOutside)
                          : int16_t(((unsigned(Row) * Columns) << 8) | 0x80);
    BIndexOf[x] = Column < 0 ? int16_t(kDiagByteOutside & 0xff00)
                             : int16_t(unsigned(Column) << 8);
  }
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
                     DiagForm Form, unsigned StripeRows, ViterbiDiagPlan &P) {
  if (!ViterbiSimdIsExact(A, LA, B, LB, AP)) return false;
  LetterClasses Classes;
  MakeClasses(A, LA, B, LB, AP, Classes);
  int16_t BClassOf[kByteValues] = {};
  const bool Fits = Form == kDiagForm32
                        ? MakeWordTable(Classes, AP, P, BClassOf)
                        : MakeByteTable(Classes, AP, P, BClassOf);
  if (!Fits) return false;
  const int16_t BOutside = Form == kDiagForm32 ? 0 : int16_t(kDiagByteOutside & 0xff00);

  P.LA = LA;
  P.LB = LB;
  P.StripeRows = StripeRows;
  P.Form = Form;
  P.Blocks = (LA + kDiagLanes - 1) / kDiagLanes;
  P.Stripes = (LA + StripeRows - 1) / StripeRows;
  P.BlockSteps = LB + StripeRows;
  // Vector v reads column X - l at X = t - W v .. t + 1 - W v (W lanes),
  // for t < BlockSteps: RevEnd - X + l runs from 0 to LB + 2 StripeRows - 1.
  P.RevEnd = LB + StripeRows;
  const size_t RevCount = LB + 2 * size_t(StripeRows);
  // Boundaries: read in whole vectors up to column BlockSteps + kDiagLanes.
  const size_t BoundCount = kFront + LB + StripeRows + 2 * kDiagLanes;
  const size_t LastCount = BoundCount;
  // 16 lanes: two arrays of words, each a block of 16 rows.
  const unsigned BitArrays = Form == kDiagForm32 ? kDiagBitKinds : kDiagBitKinds / 2;
  const unsigned BitBlocks = Form == kDiagForm32 ? P.Blocks : (LA + 15) / 16;
  const size_t BitWords = size_t(BitBlocks) * P.BlockSteps;
  const size_t Bytes = kAlignBytes + 3 * Rounded(RevCount * 2) +
                       2 * Rounded(BoundCount * 2) + 2 * Rounded(LastCount * 2) +
                       BitArrays * Rounded(BitWords * 4) + Rounded(LB + 1) +
                       Rounded(LB * 2);
  Carver C(WS.GrowDiagBlock(Bytes));

  int16_t *BIndexRev = C.Take<int16_t>(RevCount);
  int16_t *DOpenRev = C.Take<int16_t>(RevCount);
  int16_t *DExtRev = C.Take<int16_t>(RevCount);
  for (size_t p = 0; p < RevCount; ++p) {
    long long Col = (long long)P.RevEnd - (long long)p;
    bool Letter = Col >= 0 && Col < (long long)LB;
    BIndexRev[p] = Letter ? BClassOf[(unsigned char)B[Col]] : BOutside;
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
  for (unsigned k = 0; k < kDiagBitKinds; ++k)
    P.Bits[k] = k < BitArrays ? C.Take<uint32_t>(BitWords) : nullptr;
  P.LastOpen = C.Take<uint8_t>(LB + 1);
  P.LastScores = C.Take<int16_t>(LB);
  const float *LastRow = AP.SubstMx[(unsigned char)A[LA - 1]];
  for (unsigned c = 0; c < LB; ++c)
    P.LastScores[c] = Doubled(LastRow[(unsigned char)B[c]]);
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
