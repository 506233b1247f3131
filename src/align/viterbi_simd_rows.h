// The row-by-row integer programme of the vector kernels. Included only by
// the kernel files (viterbi_sse41.cpp, viterbi_avx2.cpp, viterbi_avx512.cpp):
// each instantiates it with its own vector operations, a type in an unnamed
// namespace, so every instantiation stays inside its file and is compiled
// with that file's instruction set. Nothing here is shared with code built
// for the baseline processor.
//
// Row i of the decision bytes is computed from rows i of M, D and I, like
// ViterbiFast's loop, but a whole vector of columns at a time:
//   M(i+1, c+1) and D(i+1, c) depend on row i only;
//   I(i, c) = max(I(i, c-1) + e, M(i, c-1) + g) runs along the row. Unrolled,
//   I(i, c) = max over c' <= c of M(i, c'-1) + g + (c - c') e. Adding k |e|
//   to the candidate of lane k makes the lane offsets disappear, so a prefix
//   maximum across the lanes followed by subtracting k |e| gives I for a
//   whole vector; the vector before it enters as one more candidate, its last
//   I plus e.
// The bytes land row by row in the workspace's matrix exactly as ViterbiFast
// writes them, so TraceBackBit gives the same path.
//
// The vector operations (Ops) provide:
//   Vec, Mask, Lanes (16-bit lanes per Vec);
//   Load, Store (unaligned), Splat, AddSat, SubSat, Max (signed 16-bit);
//   Greater, GreaterEq (lane-wise compares giving a Mask);
//   PrefixMax(X): lane k = max of lanes 0..k;
//   SplatLast(X): the last lane in every lane;
//   StoreBits(Dst, Count, FromD, FromI, DOpen, IOpen): Count decision bytes
//     (FromI wins over FromD), StoreOpenBits(Dst, Count, IOpen) likewise.
#pragma once

#include <cstdint>

#include "align/viterbi_simd.h"

namespace viterbi_simd {

// Gap scores of I in one kind of row, laid out for the scan.
template <class Ops>
struct IGapVectors {
  typename Ops::Vec OpenRamp;     // lane k: g + k |e|
  typename Ops::Vec OpenExtRamp;  // lane k: g - e + k |e|
  typename Ops::Vec Ramp;         // lane k: k |e|
  typename Ops::Vec LanesExt;  // Lanes x e
};

template <class Ops>
IGapVectors<Ops> MakeIGapVectors(const Ops &O, int16_t Open, int16_t Ext) {
  int16_t Ramp[Ops::Lanes], OpenRamp[Ops::Lanes], OpenExtRamp[Ops::Lanes];
  for (unsigned k = 0; k < Ops::Lanes; ++k) {
    Ramp[k] = int16_t(-int(k) * Ext);
    OpenRamp[k] = int16_t(Open - int(k) * Ext);
    OpenExtRamp[k] = int16_t(Open - int(k + 1) * Ext);
  }
  IGapVectors<Ops> V;
  V.OpenRamp = O.Load(OpenRamp);
  V.OpenExtRamp = O.Load(OpenExtRamp);
  V.Ramp = O.Load(Ramp);
  V.LanesExt = O.Splat(int16_t(int(Ops::Lanes) * Ext));
  return V;
}

// I(i, c) + k |e| for the lanes k of one vector (the form the scan works
// in), from MLeft = M(i, c - 1). Carry holds I(i, c0 - 1) + e in every lane
// (c0 the first column of the vector) and is moved on to the next vector.
template <class Ops>
typename Ops::Vec ScanI(const Ops &O, const IGapVectors<Ops> &G,
                        typename Ops::Vec MLeft, typename Ops::Vec &Carry) {
  typename Ops::Vec Shifted = O.PrefixMax(O.AddSat(MLeft, G.OpenRamp));
  typename Ops::Vec IRamped = O.Max(Shifted, Carry);
  Carry = O.AddSat(O.SplatLast(IRamped), G.LanesExt);
  return IRamped;
}

// Whether I(i, c + 1) opens: M(i, c) + g against I(i, c) + e, compared with
// k |e| added to both sides, which saves one operation. Exact like the
// rest: finite sides are exact; a minus-infinity M gives at most the floor
// plus W x E, below every finite I side, and a minus-infinity I side is at
// most that, below every finite M side. Both are minus infinity only in
// column 0 of rows 1 and on (lane 0 of the first vector), where the I side
// is exactly the floor and the M side at or above it: the tie opens, as in
// the floats. The last row compares strictly; its byte in column 0, where
// that argument does not hold, is put back afterwards.
template <class Ops>
typename Ops::Mask IOpens(const Ops &O, const IGapVectors<Ops> &G,
                          typename Ops::Vec M, typename Ops::Vec IRamped,
                          bool Strict) {
  typename Ops::Vec OpenSide = O.AddSat(M, G.OpenExtRamp);
  return Strict ? O.Greater(OpenSide, IRamped) : O.GreaterEq(OpenSide, IRamped);
}

// Row i < LA: decision bytes [i][0 .. LB], M(i+1, .) into MNext and
// D(i+1, .) over DRow, from M(i, .) in MCur and D(i, .) in DRow.
template <class Ops>
void AlignRow(const Ops &O, const ViterbiSimdPlan &P,
              const IGapVectors<Ops> &G, const int16_t *MCur, int16_t *MNext,
              const int16_t *Profile, unsigned LB, uint8_t *TBRow) {
  using Vec = typename Ops::Vec;
  using Mask = typename Ops::Mask;
  int16_t *DRow = P.DRow;
  Vec Carry = O.Splat(kSimdFloor);
  for (unsigned c = 0; c <= LB; c += Ops::Lanes) {
    Vec M = O.Load(MCur + c);  // M(i, c)
    Vec D = O.Load(DRow + c);  // D(i, c)
    Vec IRamped = ScanI(O, G, O.Load(MCur + c - 1), Carry);
    Vec I = O.SubSat(IRamped, G.Ramp);  // I(i, c)

    // M(i+1, c+1) = max(M, D, I) + S(a_{i+1}, b_{c+1}). Ties: M wins
    // unless D is strictly greater; the better of those unless I is.
    Mask FromD = O.Greater(D, M);
    Vec Best = O.Max(M, D);
    Mask FromI = O.Greater(I, Best);
    Best = O.Max(Best, I);
    O.Store(MNext + c + 1, O.AddSat(Best, O.Load(Profile + c)));

    // D(i+1, c) = max(D + e, M + g), by column; ties opened from M.
    Vec DExt = O.AddSat(D, O.Load(P.DExt + c));
    Vec DOpen = O.AddSat(M, O.Load(P.DOpen + c));
    Mask DOpened = O.GreaterEq(DOpen, DExt);
    O.Store(DRow + c, O.Max(DOpen, DExt));

    // I(i, c+1) = max(I + e, M + g); ties opened from M.
    Mask IOpened = IOpens(O, G, M, IRamped, false);

    unsigned Count = LB + 1 - c;
    if (Count > Ops::Lanes) Count = Ops::Lanes;
    O.StoreBits(TBRow + c, Count, FromD, FromI, DOpened, IOpened);
  }
  // Column LB holds only the D decision; M(i+1, 0) is minus infinity.
  TBRow[LB] &= kTBDOpen;
  MNext[0] = kSimdFloor;
}

// Row LA (I at the right end of A, where extension wins ties): decision
// bytes [LA][1 .. LB-1]; returns I(LA, LB).
template <class Ops>
int16_t AlignLastRow(const Ops &O, const ViterbiSimdPlan &P,
                     const IGapVectors<Ops> &G, const int16_t *MCur,
                     unsigned LB, uint8_t *TBRow) {
  using Vec = typename Ops::Vec;
  const uint8_t Unwritten = TBRow[0];  // byte [LA][0] is left as it was
  Vec Carry = O.Splat(kSimdFloor);
  for (unsigned c = 0; c <= LB; c += Ops::Lanes) {
    Vec IRamped = ScanI(O, G, O.Load(MCur + c - 1), Carry);
    O.Store(P.Scratch + c, O.SubSat(IRamped, G.Ramp));
    if (c >= LB) break;
    typename Ops::Mask IOpened = IOpens(O, G, O.Load(MCur + c), IRamped, true);
    unsigned Count = LB - c;
    if (Count > Ops::Lanes) Count = Ops::Lanes;
    O.StoreOpenBits(TBRow + c, Count, IOpened);
  }
  TBRow[0] = Unwritten;
  return P.Scratch[LB];
}

// The whole programme; returns twice the score and the final state.
template <class Ops>
int AlignRows(const Ops &O, const char *A, unsigned LA, unsigned LB,
              const ViterbiSimdPlan &P, unsigned char **TBRows, char &State) {
  IGapVectors<Ops> Gaps[kSimdRowKinds];
  for (unsigned k = 0; k < kSimdRowKinds; ++k)
    Gaps[k] = MakeIGapVectors(O, P.IOpen[k], P.IExt[k]);

  for (unsigned i = 0; i < LA; ++i) {
    const IGapVectors<Ops> &G = Gaps[i == 0 ? kSimdRowFirst : kSimdRowInner];
    const int16_t *Profile =
        P.Profile + P.ProfileStride * P.AClass[(unsigned char)A[i]];
    AlignRow(O, P, G, P.MRow[i & 1], P.MRow[(i + 1) & 1], Profile, LB,
             TBRows[i]);
  }
  const int16_t *MLast = P.MRow[LA & 1];
  int LastI = AlignLastRow(O, P, Gaps[kSimdRowLast], MLast, LB, TBRows[LA]);

  // End: D when D(LA, LB) > M(LA, LB), else M; then I when strictly greater.
  int Score = MLast[LB];
  State = 'M';
  if (P.DRow[LB] > Score) {
    Score = P.DRow[LB];
    State = 'D';
  }
  if (LastI > Score) {
    Score = LastI;
    State = 'I';
  }
  return Score;
}

// A kernel: ViterbiFast's checks, the plan (or ViterbiFast when the integer
// programme cannot be proved exact), the rows and the traceback.
template <class Ops>
float AlignWith(AlignWorkspace &WS, const char *A, unsigned LA, const char *B,
                unsigned LB, const AlnParams &AP, PathData &PD) {
  CheckViterbiSize(LA, LB);
  if (LA == 0 || LB == 0) return AlignEmptySeq(WS, LA, LB, AP, PD);
  ViterbiSimdPlan Plan;
  if (!PlanViterbiSimd(WS, A, LA, B, LB, AP, Plan))
    return ViterbiFast(WS, A, LA, B, LB, AP, PD);
  WS.AllocBit(LA, LB);
  const Ops O;
  char State = 'M';
  int Score = AlignRows(O, A, LA, LB, Plan, WS.m_TBRows, State);
  TraceBackBit(WS, LA, LB, State, PD);
  return float(Score) * 0.5f;
}

}  // namespace viterbi_simd
