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

// Lane 0 takes the last lane of the second source: the shift from one
// vector of a stripe to the next.
constexpr ShiftIndexTable MakeCarryIndex() {
  ShiftIndexTable T{};
  for (unsigned l = 0; l < kDiagLanes; ++l)
    T.Index[0][l] = int16_t(l == 0 ? 2 * kDiagLanes - 1 : l - 1);
  return T;
}

constexpr ShiftIndexTable kCarry = MakeCarryIndex();

// What stays the same along a stripe of V vectors.
template <unsigned V>
struct Stripe {
  alignas(64) int16_t AIndex[V][kDiagLanes];  // table row of A[r - 1] (0 above row 0)
  alignas(64) int16_t IOpen[V][kDiagLanes];   // I gap scores of row r
  alignas(64) int16_t IExt[V][kDiagLanes];
  uint32_t *Bits[kDiagBitKinds];  // the first block's decisions
  int16_t *DOut, *BestOut;  // where the values of lane OutLane of the last
  unsigned OutLane;         // vector go, by column
  bool First;
};

template <unsigned V>
void MakeStripe(const ViterbiDiagPlan &P, const char *A, unsigned Index,
                Stripe<V> &S) {
  const unsigned FirstBlock = Index * kDiagMaxVectors;
  for (unsigned v = 0; v < V; ++v) {
    for (unsigned l = 0; l < kDiagLanes; ++l) {
      const unsigned Row = (FirstBlock + v) * kDiagLanes + l;
      S.AIndex[v][l] = (Row >= 1 && Row <= P.LA)
                           ? P.AIndex[(unsigned char)A[Row - 1]]
                           : int16_t(0);
      // Row LA and the rows past it are never read from the masks.
      const unsigned Kind = Row == 0 ? kSimdRowFirst : kSimdRowInner;
      S.IOpen[v][l] = P.IOpen[Kind];
      S.IExt[v][l] = P.IExt[Kind];
    }
  }
  for (unsigned k = 0; k < kDiagBitKinds; ++k)
    S.Bits[k] = P.Bits[k] + size_t(FirstBlock) * P.BlockSteps;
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
}

// Stores lane Lane of V at Out[Column].
inline void StoreLane(int16_t *Out, long Column, unsigned Lane, __m512i V) {
  _mm512_mask_storeu_epi16(Out + Column - long(Lane), __mmask32(1u << Lane), V);
}

inline __m512i Load(const int16_t *p) { return _mm512_loadu_si512(p); }

template <unsigned V>
void RunStripe(const ViterbiDiagPlan &P, const Stripe<V> &S) {
  const __m512i Floor = _mm512_set1_epi16(kSimdFloor);
  const __m512i TableLo = _mm512_load_si512(P.Table);
  const __m512i TableHi = _mm512_load_si512(P.Table + kDiagLanes);
  const __m512i Carry = _mm512_load_si512(kCarry.Index[0]);
  const int16_t *BIndex = P.BIndexRev + P.RevEnd;  // BIndex - X: columns X - l
  const int16_t *GapOpen = P.DOpenRev + P.RevEnd;
  const int16_t *GapExt = P.DExtRev + P.RevEnd;
  const int16_t *DBound = P.DBound, *BestBound = P.BestBound;
  const long Stride = long(P.BlockSteps);
  auto ScoreAt = [&](unsigned v, long X) {  // S(a, b) of columns X - l
    return _mm512_permutex2var_epi16(
        TableLo, _mm512_add_epi16(Load(S.AIndex[v]), Load(BIndex - X)), TableHi);
  };

  // Step 0: M(r0, 0) is 0 in row 0 and minus infinity below it; D(r0, 0)
  // comes from the boundary; every other cell lies before column 0 and
  // holds minus infinity. MNext is step 1: M(r0, 1) from the boundary.
  const __m512i Index0 = _mm512_load_si512(kShift.Index[0]);
  __m512i M[V], MNext[V], D[V], I[V];
  for (unsigned v = 0; v < V; ++v) {
    M[v] = MNext[v] = D[v] = I[v] = Floor;
  }
  if (S.First) M[0] = _mm512_maskz_mov_epi16(__mmask32(~1u), Floor);
  D[0] = _mm512_permutex2var_epi16(Floor, Index0, Load(DBound));
  MNext[0] = _mm512_add_epi16(
      _mm512_permutex2var_epi16(Floor, Index0, Load(BestBound)), ScoreAt(0, 0));

  const unsigned Steps = P.BlockSteps - kDiagLanes * (kDiagMaxVectors - V);
  for (unsigned t = 0; t < Steps; ++t) {
    const unsigned Next = t + 1;
    const unsigned Base = Next & ~(kDiagLanes - 1);
    const __m512i Index = _mm512_load_si512(kShift.Index[Next & (kDiagLanes - 1)]);
    __m512i DAbove = Load(DBound + Base), BestAbove = Load(BestBound + Base);
    __m512i ShiftIndex = Index;
#pragma GCC unroll 4
    for (unsigned v = 0; v < V; ++v) {
      const long X = long(t) - long(kDiagLanes * v);  // column of lane 0
      // M(r+1, c+1) from the best of M, D and I at (r, c). Ties: M wins
      // unless D is strictly greater; the better of those unless I is.
      const __mmask32 FromD = _mm512_cmpgt_epi16_mask(D[v], M[v]);
      __m512i Best = _mm512_max_epi16(M[v], D[v]);
      const __mmask32 FromI = _mm512_cmpgt_epi16_mask(I[v], Best);
      Best = _mm512_max_epi16(Best, I[v]);

      // D(r+1, c) = max(D + e, M + g) with column c's scores; ties open.
      const __m512i DExt = _mm512_adds_epi16(D[v], Load(GapExt - X));
      const __m512i DOpen = _mm512_adds_epi16(M[v], Load(GapOpen - X));
      const __mmask32 DOpened = _mm512_cmpge_epi16_mask(DOpen, DExt);
      const __m512i DBelow = _mm512_max_epi16(DOpen, DExt);

      // I(r, c+1) = max(I + e, M + g) with row r's scores; ties open.
      const __m512i IExt = _mm512_adds_epi16(I[v], Load(S.IExt[v]));
      const __m512i IOpen = _mm512_adds_epi16(M[v], Load(S.IOpen[v]));
      const __mmask32 IOpened = _mm512_cmpge_epi16_mask(IOpen, IExt);
      I[v] = _mm512_max_epi16(IOpen, IExt);

      const long Word = long(v) * Stride + long(t);
      _store_mask32((__mmask32 *)(S.Bits[kDiagFromD] + Word), FromD);
      _store_mask32((__mmask32 *)(S.Bits[kDiagFromI] + Word), FromI);
      _store_mask32((__mmask32 *)(S.Bits[kDiagDOpen] + Word), DOpened);
      _store_mask32((__mmask32 *)(S.Bits[kDiagIOpen] + Word), IOpened);

      if (v + 1 == V) {
        const long Column = X - long(S.OutLane);
        StoreLane(S.DOut, Column, S.OutLane, DBelow);
        StoreLane(S.BestOut, Column, S.OutLane, Best);
      }

      // One lane down for the next steps; lane 0 from the vector above (or
      // the boundaries at column t + 1). M two steps on is the best plus
      // S(a, b) of column X + 1 - l; it cannot overflow: a finite best
      // stays within the bound, and the floor only meets the zero scores
      // of the letters before and after B and of the row above row 0.
      D[v] = _mm512_permutex2var_epi16(DBelow, ShiftIndex, DAbove);
      const __m512i BestDown = _mm512_permutex2var_epi16(Best, ShiftIndex, BestAbove);
      M[v] = MNext[v];
      MNext[v] = _mm512_add_epi16(BestDown, ScoreAt(v, X + 1));
      DAbove = DBelow;
      BestAbove = Best;
      ShiftIndex = Carry;
    }
  }
}

template <unsigned V>
void RunStripeOf(const ViterbiDiagPlan &P, const char *A, unsigned Index) {
  Stripe<V> S;
  MakeStripe(P, A, Index, S);
  RunStripe(P, S);
}

}  // namespace

float ViterbiFastAvx512Diag(AlignWorkspace &WS, const char *A, unsigned LA,
                            const char *B, unsigned LB, const AlnParams &AP,
                            PathData &PD) {
  CheckViterbiSize(LA, LB);
  if (LA == 0 || LB == 0) return AlignEmptySeq(WS, LA, LB, AP, PD);
  ViterbiDiagPlan Plan;
  if (!PlanViterbiDiag(WS, A, LA, B, LB, AP, kDiagForm32,
                       kDiagLanes * kDiagMaxVectors, Plan))
    return ViterbiFastAvx512(WS, A, LA, B, LB, AP, PD);
  for (unsigned k = 0; k < Plan.Stripes; ++k) {
    switch (Plan.Blocks - k * kDiagMaxVectors) {
      case 1: RunStripeOf<1>(Plan, A, k); break;
      case 2: RunStripeOf<2>(Plan, A, k); break;
      case 3: RunStripeOf<3>(Plan, A, k); break;
      default: RunStripeOf<kDiagMaxVectors>(Plan, A, k);
    }
  }
  char State = 'M';
  int Score = FinishViterbiDiag(Plan, State);
  TraceBackDiag(WS, Plan, State, PD);
  return float(Score) * 0.5f;
}
