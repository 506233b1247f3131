// The anti-diagonal kernel on 64-bit ARM's NEON: 8 lanes of 16-bit doubled
// scores a vector, a stripe of up to kMaxVectors x 8 rows at a time, one
// anti-diagonal a step (see viterbi_diag.h). It runs on the byte form of
// the plan, as the AVX2 kernel does: two 8-lane vectors make one block of
// 16 rows, so the decision words and the traceback are that kernel's. The
// one-lane shift is one lane extraction (EXT), and the substitution scores
// come from one lookup in a 32-entry byte table (TBL of two registers, which
// gives 0 for an index past the table, as the outside indices are). NEON is
// part of every 64-bit ARM processor: no flags and no run-time check.
#include <arm_neon.h>

#include <cstring>

#include "align/viterbi_diag.h"
#include "align/viterbi_simd.h"

namespace {

constexpr unsigned kLanes = 8;
// Four vectors (32 rows) a stripe, the AVX2 kernel's stripe: its M, D, I
// and next M take 16 of the 32 registers, and the decision layout wants
// stripes of whole 16-row blocks.
constexpr unsigned kMaxVectors = 4;
constexpr unsigned kStripeRows = kLanes * kMaxVectors;
constexpr unsigned kBlockRows = 16;  // rows of a decision word

// What stays the same along a stripe of V vectors.
template <unsigned V>
struct Stripe {
  alignas(16) int16_t AIndex[V][kLanes];  // byte-table index of A[r - 1]
  alignas(16) int16_t IOpen[V][kLanes];   // I gap scores of row r
  alignas(16) int16_t IExt[V][kLanes];
  // The stripe's first decision words, kinds in pairs: vectors 2 b and
  // 2 b + 1 make the low and high halves of the word of block b.
  uint32_t *Bits[2];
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
    S.Bits[k] = P.Bits[k] + size_t(FirstRow / kBlockRows) * P.BlockSteps;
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

// Lane l takes lane l - 1 of X, lane 0 takes lane 7 of Carry.
inline int16x8_t ShiftIn(int16x8_t X, int16x8_t Carry) {
  return vextq_s16(Carry, X, kLanes - 1);
}

// The 16-bit half of a decision word from two kinds' compare masks: lane
// l of the first at bit l, of the second at bit 8 + l (see DiagForm).
inline uint16_t MaskHalf(uint16x8_t First, uint16x8_t Second) {
  static const uint16_t kLow[kLanes] = {1, 2, 4, 8, 16, 32, 64, 128};
  static const uint16_t kHigh[kLanes] = {0x100, 0x200, 0x400, 0x800,
                                         0x1000, 0x2000, 0x4000, 0x8000};
  const uint16x8_t Bits =
      vorrq_u16(vandq_u16(First, vld1q_u16(kLow)), vandq_u16(Second, vld1q_u16(kHigh)));
  return vaddvq_u16(Bits);
}

// Half High (bits 16-31 when 1) of the decision word at Word. Through
// memcpy, as the traceback reads the words whole; this build is
// little-endian, so the high half is the second pair of bytes.
inline void StoreHalf(uint32_t *Word, unsigned High, uint16_t Half) {
  memcpy((unsigned char *)Word + 2 * High, &Half, sizeof Half);
}

// Word Lane of X, for a lane chosen at run time.
inline int16_t LaneOf(int16x8_t X, unsigned Lane) {
  int16_t Words[kLanes];
  vst1q_s16(Words, X);
  return Words[Lane];
}

template <unsigned V>
void RunStripe(const ViterbiDiagPlan &P, const Stripe<V> &S) {
  const int16x8_t Floor = vdupq_n_s16(kSimdFloor);
  // Entries 0-15 and 16-31 (the first half of each AVX2 table).
  const uint8x16x2_t Table = {{vld1q_u8((const uint8_t *)P.ByteTable[0]),
                               vld1q_u8((const uint8_t *)P.ByteTable[1])}};
  const int16_t *BIndex = P.BIndexRev + P.RevEnd;  // BIndex - X: columns X - l
  const int16_t *GapOpen = P.DOpenRev + P.RevEnd;
  const int16_t *GapExt = P.DExtRev + P.RevEnd;
  const int16_t *DBound = P.DBound, *BestBound = P.BestBound;
  const long Stride = long(P.BlockSteps);
  // S(a, b) of columns X - l: the byte sum of the indices is the entry in
  // the high byte (past the table when either is outside) and past the
  // table in the low byte, so the word is the score times 256.
  auto ScoreAt = [&](unsigned v, long X) {
    const uint8x16_t Index = vqaddq_u8(vreinterpretq_u8_s16(vld1q_s16(S.AIndex[v])),
                                       vreinterpretq_u8_s16(vld1q_s16(BIndex - X)));
    return vshrq_n_s16(vreinterpretq_s16_u8(vqtbl2q_u8(Table, Index)), 8);
  };

  // Step 0: M(r0, 0) is 0 in row 0 and minus infinity below it; D(r0, 0)
  // comes from the boundary; every other cell lies before column 0 and
  // holds minus infinity. MNext is step 1: M(r0, 1) from the boundary.
  int16x8_t M[V], MNext[V], D[V], I[V];
  for (unsigned v = 0; v < V; ++v) M[v] = MNext[v] = D[v] = I[v] = Floor;
  if (S.First) M[0] = vsetq_lane_s16(0, Floor, 0);
  D[0] = ShiftIn(Floor, vdupq_n_s16(DBound[0]));
  MNext[0] = vaddq_s16(ShiftIn(Floor, vdupq_n_s16(BestBound[0])), ScoreAt(0, 0));

  const bool LastLaneOut = S.OutLane == kLanes - 1;
  const unsigned Steps = P.BlockSteps - kLanes * (kMaxVectors - V);
  for (unsigned t = 0; t < Steps; ++t) {
    // Lane 0 of vector 0 takes column t + 1 of the stripe above.
    int16x8_t DAbove = vld1q_dup_s16(DBound + t + 1);
    int16x8_t BestAbove = vld1q_dup_s16(BestBound + t + 1);
#pragma GCC unroll 4
    for (unsigned v = 0; v < V; ++v) {
      const long X = long(t) - long(kLanes * v);  // column of lane 0
      // M(r+1, c+1) from the best of M, D and I at (r, c). Ties: M wins
      // unless D is strictly greater; the better of those unless I is.
      const uint16x8_t FromD = vcgtq_s16(D[v], M[v]);
      int16x8_t Best = vmaxq_s16(M[v], D[v]);
      const uint16x8_t FromI = vcgtq_s16(I[v], Best);
      Best = vmaxq_s16(Best, I[v]);

      // D(r+1, c) = max(D + e, M + g) with column c's scores; ties open.
      const int16x8_t DExt = vqaddq_s16(D[v], vld1q_s16(GapExt - X));
      const int16x8_t DOpen = vqaddq_s16(M[v], vld1q_s16(GapOpen - X));
      const uint16x8_t DOpened = vcgeq_s16(DOpen, DExt);
      const int16x8_t DBelow = vmaxq_s16(DOpen, DExt);

      // I(r, c+1) = max(I + e, M + g) with row r's scores; ties open.
      const int16x8_t IExt = vqaddq_s16(I[v], vld1q_s16(S.IExt[v]));
      const int16x8_t IOpen = vqaddq_s16(M[v], vld1q_s16(S.IOpen[v]));
      const uint16x8_t IOpened = vcgeq_s16(IOpen, IExt);
      I[v] = vmaxq_s16(IOpen, IExt);

      const long Word = long(v / 2) * Stride + long(t);
      StoreHalf(S.Bits[0] + Word, v % 2, MaskHalf(FromD, FromI));
      StoreHalf(S.Bits[1] + Word, v % 2, MaskHalf(DOpened, IOpened));
      // A lone last vector of a block clears the half no vector writes, so
      // that every word is defined.
      if (V % 2 == 1 && v + 1 == V) {
        StoreHalf(S.Bits[0] + Word, 1, 0);
        StoreHalf(S.Bits[1] + Word, 1, 0);
      }

      if (v + 1 == V) {
        const long Column = X - long(S.OutLane);
        if (LastLaneOut) {
          S.DOut[Column] = vgetq_lane_s16(DBelow, kLanes - 1);
          S.BestOut[Column] = vgetq_lane_s16(Best, kLanes - 1);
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
      const int16x8_t BestDown = ShiftIn(Best, BestAbove);
      M[v] = MNext[v];
      MNext[v] = vaddq_s16(BestDown, ScoreAt(v, X + 1));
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
  RunStripe<V>(P, S);
}

}  // namespace

float ViterbiFastNeonDiag(AlignWorkspace &WS, const char *A, unsigned LA,
                          const char *B, unsigned LB, const AlnParams &AP,
                          PathData &PD) {
  CheckViterbiSize(LA, LB);
  if (LA == 0 || LB == 0) return AlignEmptySeq(WS, LA, LB, AP, PD);
  ViterbiDiagPlan Plan;
  if (!PlanViterbiDiag(WS, A, LA, B, LB, AP, kDiagForm16, kStripeRows, Plan))
    return ViterbiFast(WS, A, LA, B, LB, AP, PD);
  const unsigned Vectors = (LA + kLanes - 1) / kLanes;
  for (unsigned k = 0; k < Plan.Stripes; ++k)
    RunStripeOf<kMaxVectors>(Plan, A, k, Vectors - k * kMaxVectors);
  char State = 'M';
  int Score = FinishViterbiDiag(Plan, State);
  TraceBackDiag(WS, Plan, State, PD);
  return float(Score) * 0.5f;
}
