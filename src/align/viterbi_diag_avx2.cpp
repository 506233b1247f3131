// The anti-diagonal kernel on AVX2: 16 lanes of 16-bit doubled scores, a
// stripe of up to kMaxVectors x 16 rows at a time, one anti-diagonal a step
// (see viterbi_diag.h). AVX2 has no word permutation across the two 16-byte
// halves, so the one-lane shift is a half swap and a byte alignment, and
// the substitution scores come from byte shuffles of a table of at most 32
// entries. Built with AVX2 flags; AlignGlobal runs it only where the
// processor has them.
#include <immintrin.h>

#include "align/viterbi_diag.h"
#include "align/viterbi_simd.h"

namespace {

constexpr unsigned kLanes = 16;
// Two vectors (32 rows) a stripe: four ran no faster on 1,500-letter 16S
// and three slower; their M, D, I and next M alone would fill the sixteen
// registers.
constexpr unsigned kMaxVectors = 2;
constexpr unsigned kStripeRows = kLanes * kMaxVectors;

// What stays the same along a stripe of V vectors.
template <unsigned V>
struct Stripe {
  alignas(32) int16_t AIndex[V][kLanes];  // byte-table index of A[r - 1]
  alignas(32) int16_t IOpen[V][kLanes];   // I gap scores of row r
  alignas(32) int16_t IExt[V][kLanes];
  uint32_t *Bits[2];  // the stripe's first words of decisions, kinds in pairs
  int16_t *DOut, *BestOut;  // where the values of lane OutLane of the last
  unsigned OutLane;         // vector go, by column
  bool First;
};

template <unsigned V>
void MakeStripe(const ViterbiDiagPlan &P, const char *A, unsigned Index,
                Stripe<V> &S) {
  const unsigned FirstRow = Index * kStripeRows;
  for (unsigned v = 0; v < V; ++v) {
    for (unsigned l = 0; l < kLanes; ++l) {
      const unsigned Row = FirstRow + v * kLanes + l;
      S.AIndex[v][l] = (Row >= 1 && Row <= P.LA)
                           ? P.AIndex[(unsigned char)A[Row - 1]]
                           : int16_t(kDiagByteOutside);
      // Row LA and the rows past it are never read from the masks.
      const unsigned Kind = Row == 0 ? kSimdRowFirst : kSimdRowInner;
      S.IOpen[v][l] = P.IOpen[Kind];
      S.IExt[v][l] = P.IExt[Kind];
    }
  }
  for (unsigned k = 0; k < 2; ++k)
    S.Bits[k] = P.Bits[k] + size_t(FirstRow / kLanes) * P.BlockSteps;
  S.First = Index == 0;
  if (Index + 1 == P.Stripes) {
    S.OutLane = (P.LA - 1) % kLanes;
    S.DOut = P.DLast;
    S.BestOut = P.BestLast;
  } else {
    S.OutLane = kLanes - 1;
    S.DOut = P.DBound;
    S.BestOut = P.BestBound;
  }
}

inline __m256i Load(const int16_t *p) {
  return _mm256_loadu_si256((const __m256i *)p);
}

// Lane l takes lane l - 1 of X, lane 0 takes lane 15 of Carry.
inline __m256i ShiftIn(__m256i X, __m256i Carry) {
  return _mm256_alignr_epi8(X, _mm256_permute2x128_si256(X, Carry, 0x03), 14);
}

// The 32-bit decision word of two kinds' compare masks, laid out as a byte
// pack leaves them (see DiagForm): no lane crossing needed.
inline uint32_t MaskWord(__m256i First, __m256i Second) {
  return uint32_t(_mm256_movemask_epi8(_mm256_packs_epi16(First, Second)));
}

// Where a > b lanes, all ones; a >= b likewise.
inline __m256i Greater(__m256i a, __m256i b) { return _mm256_cmpgt_epi16(a, b); }
inline __m256i GreaterEq(__m256i a, __m256i b) {
  return _mm256_cmpeq_epi16(_mm256_max_epi16(a, b), a);
}

// Word Lane of X, for a lane chosen at run time.
inline int16_t LaneOf(__m256i X, unsigned Lane) {
  alignas(32) int16_t Words[kLanes];
  _mm256_store_si256((__m256i *)Words, X);
  return Words[Lane];
}

template <unsigned V, bool TwoTables>
void RunStripe(const ViterbiDiagPlan &P, const Stripe<V> &S) {
  const __m256i Floor = _mm256_set1_epi16(kSimdFloor);
  const __m256i Table0 = _mm256_load_si256((const __m256i *)P.ByteTable[0]);
  const __m256i Table1 = _mm256_load_si256((const __m256i *)P.ByteTable[1]);
  const int16_t *BIndex = P.BIndexRev + P.RevEnd;  // BIndex - X: columns X - l
  const int16_t *GapOpen = P.DOpenRev + P.RevEnd;
  const int16_t *GapExt = P.DExtRev + P.RevEnd;
  const int16_t *DBound = P.DBound, *BestBound = P.BestBound;
  const long Stride = long(P.BlockSteps);
  // S(a, b) of columns X - l: the entry lands in the high byte, the low
  // byte is 0, and a shift keeps the sign. Entries 16-31 have bit 4 of the
  // index set, which the shuffle ignores and the blend reads.
  auto ScoreAt = [&](unsigned v, long X) {
    const __m256i Index = _mm256_adds_epu8(Load(S.AIndex[v]), Load(BIndex - X));
    __m256i Entry = _mm256_shuffle_epi8(Table0, Index);
    if (TwoTables)
      Entry = _mm256_blendv_epi8(Entry, _mm256_shuffle_epi8(Table1, Index),
                                 _mm256_slli_epi16(Index, 3));
    return _mm256_srai_epi16(Entry, 8);
  };

  // Step 0: M(r0, 0) is 0 in row 0 and minus infinity below it; D(r0, 0)
  // comes from the boundary; every other cell lies before column 0 and
  // holds minus infinity. MNext is step 1: M(r0, 1) from the boundary.
  __m256i M[V], MNext[V], D[V], I[V];
  for (unsigned v = 0; v < V; ++v) M[v] = MNext[v] = D[v] = I[v] = Floor;
  if (S.First) M[0] = _mm256_insert_epi16(Floor, 0, 0);
  // Boundaries are loaded so that lane 15 holds column t + 1.
  D[0] = ShiftIn(Floor, Load(DBound - (kLanes - 1)));
  MNext[0] = _mm256_add_epi16(ShiftIn(Floor, Load(BestBound - (kLanes - 1))),
                              ScoreAt(0, 0));

  const bool LastLaneOut = S.OutLane == kLanes - 1;
  const unsigned Steps = P.BlockSteps - kLanes * (kMaxVectors - V);
  for (unsigned t = 0; t < Steps; ++t) {
    const long Above = long(t) + 1 - long(kLanes - 1);  // lane 15: column t + 1
    __m256i DAbove = Load(DBound + Above), BestAbove = Load(BestBound + Above);
#pragma GCC unroll 4
    for (unsigned v = 0; v < V; ++v) {
      const long X = long(t) - long(kLanes * v);  // column of lane 0
      // M(r+1, c+1) from the best of M, D and I at (r, c). Ties: M wins
      // unless D is strictly greater; the better of those unless I is.
      const __m256i FromD = Greater(D[v], M[v]);
      __m256i Best = _mm256_max_epi16(M[v], D[v]);
      const __m256i FromI = Greater(I[v], Best);
      Best = _mm256_max_epi16(Best, I[v]);

      // D(r+1, c) = max(D + e, M + g) with column c's scores; ties open.
      const __m256i DExt = _mm256_adds_epi16(D[v], Load(GapExt - X));
      const __m256i DOpen = _mm256_adds_epi16(M[v], Load(GapOpen - X));
      const __m256i DOpened = GreaterEq(DOpen, DExt);
      const __m256i DBelow = _mm256_max_epi16(DOpen, DExt);

      // I(r, c+1) = max(I + e, M + g) with row r's scores; ties open.
      const __m256i IExt = _mm256_adds_epi16(I[v], Load(S.IExt[v]));
      const __m256i IOpen = _mm256_adds_epi16(M[v], Load(S.IOpen[v]));
      const __m256i IOpened = GreaterEq(IOpen, IExt);
      I[v] = _mm256_max_epi16(IOpen, IExt);

      const long Word = long(v) * Stride + long(t);
      S.Bits[0][Word] = MaskWord(FromD, FromI);
      S.Bits[1][Word] = MaskWord(DOpened, IOpened);

      if (v + 1 == V) {
        const long Column = X - long(S.OutLane);
        if (LastLaneOut) {
          S.DOut[Column] = int16_t(_mm256_extract_epi16(DBelow, kLanes - 1));
          S.BestOut[Column] = int16_t(_mm256_extract_epi16(Best, kLanes - 1));
        } else {
          S.DOut[Column] = LaneOf(DBelow, S.OutLane);
          S.BestOut[Column] = LaneOf(Best, S.OutLane);
        }
      }

      // One lane down for the next steps; lane 0 from the vector above (or
      // the boundaries at column t + 1). M two steps on is the best plus
      // S(a, b) of column X + 1 - l; it cannot overflow: a finite best
      // stays within the bound, and the floor only meets the zero scores
      // of the letters before and after B and of the row above row 0.
      D[v] = ShiftIn(DBelow, DAbove);
      const __m256i BestDown = ShiftIn(Best, BestAbove);
      M[v] = MNext[v];
      MNext[v] = _mm256_add_epi16(BestDown, ScoreAt(v, X + 1));
      DAbove = DBelow;
      BestAbove = Best;
    }
  }
}

// Stripe Index, Height vectors tall (at most V).
template <unsigned V>
void RunStripeOf(const ViterbiDiagPlan &P, const char *A, unsigned Index,
                 unsigned Height) {
  if constexpr (V > 1) {
    if (Height < V) return RunStripeOf<V - 1>(P, A, Index, Height);
  }
  Stripe<V> S;
  MakeStripe(P, A, Index, S);
  if (P.TwoByteTables)
    RunStripe<V, true>(P, S);
  else
    RunStripe<V, false>(P, S);
}

}  // namespace

float ViterbiFastAvx2Diag(AlignWorkspace &WS, const char *A, unsigned LA,
                          const char *B, unsigned LB, const AlnParams &AP,
                          PathData &PD) {
  CheckViterbiSize(LA, LB);
  if (LA == 0 || LB == 0) return AlignEmptySeq(WS, LA, LB, AP, PD);
  ViterbiDiagPlan Plan;
  if (!PlanViterbiDiag(WS, A, LA, B, LB, AP, kDiagForm16, kStripeRows, Plan))
    return ViterbiFastAvx2(WS, A, LA, B, LB, AP, PD);
  const unsigned Vectors = (LA + kLanes - 1) / kLanes;
  for (unsigned k = 0; k < Plan.Stripes; ++k)
    RunStripeOf<kMaxVectors>(Plan, A, k, Vectors - k * kMaxVectors);
  char State = 'M';
  int Score = FinishViterbiDiag(Plan, State);
  TraceBackDiag(WS, Plan, State, PD);
  return float(Score) * 0.5f;
}
