// The anti-diagonal kernel on AVX-512BW: 32 lanes of 16-bit doubled scores,
// a stripe of 32 rows at a time, one anti-diagonal a step (see
// viterbi_diag.h). Built with AVX-512 flags; AlignGlobal runs it only where
// the processor has them.
#include <immintrin.h>

#include "align/viterbi_diag.h"
#include "align/viterbi_simd.h"

namespace {

// Index vectors of the one-lane shift: lane l takes lane l - 1 of the first
// source, lane 0 takes lane k of the second (a boundary vector that starts
// at a multiple of 32 columns), for k = 0 .. 31.
struct ShiftIndexTable {
  alignas(64) int16_t Index[kDiagLanes][kDiagLanes];
};

constexpr ShiftIndexTable MakeShiftIndex() {
  ShiftIndexTable T{};
  for (unsigned k = 0; k < kDiagLanes; ++k)
    for (unsigned l = 0; l < kDiagLanes; ++l)
      T.Index[k][l] = int16_t(l == 0 ? kDiagLanes + k : l - 1);
  return T;
}

constexpr ShiftIndexTable kShift = MakeShiftIndex();

// What stays the same along a stripe.
struct Stripe {
  __m512i AIndex;      // lane l: table row of A[r0 + l - 1] (0 above row 0)
  __m512i IOpen, IExt;  // lane l: I gap scores of row r0 + l
  uint32_t *Bits;       // the stripe's decision words
  int16_t *DOut, *BestOut;  // where the values of lane OutLane go, by column
  unsigned OutLane;
  bool First;
};

Stripe MakeStripe(const ViterbiDiagPlan &P, const char *A, unsigned Index) {
  alignas(64) int16_t AIndex[kDiagLanes], Open[kDiagLanes], Ext[kDiagLanes];
  const unsigned r0 = Index * kDiagLanes;
  for (unsigned l = 0; l < kDiagLanes; ++l) {
    const unsigned Row = r0 + l;
    AIndex[l] = (Row >= 1 && Row <= P.LA) ? P.AIndex[(unsigned char)A[Row - 1]]
                                          : int16_t(0);
    // Row LA and the rows past it are never read from the masks.
    const unsigned Kind = Row == 0 ? kSimdRowFirst : kSimdRowInner;
    Open[l] = P.IOpen[Kind];
    Ext[l] = P.IExt[Kind];
  }
  Stripe S;
  S.AIndex = _mm512_load_si512(AIndex);
  S.IOpen = _mm512_load_si512(Open);
  S.IExt = _mm512_load_si512(Ext);
  S.Bits = P.Bits + size_t(Index) * P.Steps * kDiagBitKinds;
  S.First = Index == 0;
  // The last stripe keeps row LA - 1's values for the end; the others pass
  // their last lane to the stripe below through the boundaries.
  if (Index + 1 == P.Stripes) {
    S.OutLane = (P.LA - 1) % kDiagLanes;
    S.DOut = P.DLast;
    S.BestOut = P.BestLast;
  } else {
    S.OutLane = kDiagLanes - 1;
    S.DOut = P.DBound;
    S.BestOut = P.BestBound;
  }
  return S;
}

// Stores lane Lane of V at Out[Column].
inline void StoreLane(int16_t *Out, long Column, unsigned Lane, __m512i V) {
  _mm512_mask_storeu_epi16(Out + Column - long(Lane), __mmask32(1u << Lane), V);
}

void RunStripe(const ViterbiDiagPlan &P, const Stripe &S) {
  const __m512i Floor = _mm512_set1_epi16(kSimdFloor);
  const __m512i TableLo = _mm512_load_si512(P.Table);
  const __m512i TableHi = _mm512_load_si512(P.Table + kDiagLanes);
  const int16_t *BIndex = P.BIndexRev + P.RevEnd;  // BIndex - t: columns t - l
  const int16_t *GapOpen = P.DOpenRev + P.RevEnd;
  const int16_t *GapExt = P.DExtRev + P.RevEnd;
  const int16_t *DBound = P.DBound, *BestBound = P.BestBound;
  uint32_t *Bits = S.Bits;

  // Step 0: M(r0, 0) is 0 in row 0 and minus infinity below it; D(r0, 0)
  // comes from the boundary; every lane past column 0 holds minus infinity.
  // MNext is step 1: lane 0 is M(r0, 1), the others lie before column 1.
  const __m512i Index0 = _mm512_load_si512(kShift.Index[0]);
  __m512i M = S.First ? _mm512_maskz_mov_epi16(__mmask32(~1u), Floor) : Floor;
  __m512i D = _mm512_permutex2var_epi16(Floor, Index0, _mm512_loadu_si512(DBound));
  __m512i I = Floor;
  __m512i Score = _mm512_permutex2var_epi16(
      TableLo, _mm512_add_epi16(S.AIndex, _mm512_loadu_si512(BIndex)), TableHi);
  __m512i MNext = _mm512_adds_epi16(
      _mm512_permutex2var_epi16(Floor, Index0, _mm512_loadu_si512(BestBound)),
      Score);

  const unsigned Steps = P.Steps;
  for (unsigned t = 0; t < Steps; ++t) {
    // M(r+1, c+1) from the best of M, D and I at (r, c). Ties: M wins
    // unless D is strictly greater; the better of those unless I is.
    const __mmask32 FromD = _mm512_cmpgt_epi16_mask(D, M);
    __m512i Best = _mm512_max_epi16(M, D);
    const __mmask32 FromI = _mm512_cmpgt_epi16_mask(I, Best);
    Best = _mm512_max_epi16(Best, I);

    // D(r+1, c) = max(D + e, M + g) with column c's scores; ties open.
    const __m512i DExt =
        _mm512_adds_epi16(D, _mm512_loadu_si512(GapExt - long(t)));
    const __m512i DOpen =
        _mm512_adds_epi16(M, _mm512_loadu_si512(GapOpen - long(t)));
    const __mmask32 DOpened = _mm512_cmpge_epi16_mask(DOpen, DExt);
    const __m512i DBelow = _mm512_max_epi16(DOpen, DExt);

    // I(r, c+1) = max(I + e, M + g) with row r's scores; ties open.
    const __m512i IExt = _mm512_adds_epi16(I, S.IExt);
    const __m512i IOpen = _mm512_adds_epi16(M, S.IOpen);
    const __mmask32 IOpened = _mm512_cmpge_epi16_mask(IOpen, IExt);
    I = _mm512_max_epi16(IOpen, IExt);

    uint32_t *Word = Bits + size_t(t) * kDiagBitKinds;
    Word[kDiagFromD] = FromD;
    Word[kDiagFromI] = FromI;
    Word[kDiagDOpen] = DOpened;
    Word[kDiagIOpen] = IOpened;

    StoreLane(S.DOut, long(t) - long(S.OutLane), S.OutLane, DBelow);
    StoreLane(S.BestOut, long(t) - long(S.OutLane), S.OutLane, Best);

    // One lane down for the next steps; lane 0 from the boundaries at
    // column t + 1. M two steps on adds S(a, b) of column t + 1 - l.
    const unsigned Next = t + 1;
    const unsigned Base = Next & ~(kDiagLanes - 1);
    const __m512i Index = _mm512_load_si512(kShift.Index[Next & (kDiagLanes - 1)]);
    D = _mm512_permutex2var_epi16(DBelow, Index, _mm512_load_si512(DBound + Base));
    const __m512i BestDown =
        _mm512_permutex2var_epi16(Best, Index, _mm512_load_si512(BestBound + Base));
    Score = _mm512_permutex2var_epi16(
        TableLo,
        _mm512_add_epi16(S.AIndex, _mm512_loadu_si512(BIndex - long(Next))),
        TableHi);
    M = MNext;
    MNext = _mm512_adds_epi16(BestDown, Score);
  }
}

}  // namespace

float ViterbiFastAvx512Diag(AlignWorkspace &WS, const char *A, unsigned LA,
                            const char *B, unsigned LB, const AlnParams &AP,
                            PathData &PD) {
  CheckViterbiSize(LA, LB);
  if (LA == 0 || LB == 0) return AlignEmptySeq(WS, LA, LB, AP, PD);
  ViterbiDiagPlan Plan;
  if (!PlanViterbiDiag(WS, A, LA, B, LB, AP, Plan))
    return ViterbiFastAvx512(WS, A, LA, B, LB, AP, PD);
  for (unsigned k = 0; k < Plan.Stripes; ++k)
    RunStripe(Plan, MakeStripe(Plan, A, k));
  char State = 'M';
  int Score = FinishViterbiDiag(Plan, A, State);
  TraceBackDiag(WS, Plan, State, PD);
  return float(Score) * 0.5f;
}
