// The plain global dynamic programme. It is the reference that every faster
// kernel must reproduce bit for bit (scores, decision bits, path), so it is
// written exactly as the recurrences read and must stay that way.
//
// A = a1..aLA, B = b1..bLB, S(x, y) = SubstMx[x][y]. Gap scores depend on
// where the gap lies:
//   D(i, j), a_i against a gap after b1..bj: j = 0 left end (LOpenB, LExtB),
//     j = LB right end (ROpenB, RExtB), otherwise inside (OpenB, ExtB);
//   I(i, j), b_j against a gap after a1..ai: i = 0 left end (LOpenA, LExtA),
//     i = LA right end (ROpenA, RExtA), otherwise inside (OpenA, ExtA).
// Start: M(0, 0) = 0; M(i, 0), M(0, j), D(0, j), I(i, 0) are minus infinity.
#include "align/align.h"
#include "align/align_workspace.h"
#include "align/mx.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "viterbifast";

unsigned long long TracebackMatrixBytes(unsigned LA, unsigned LB) {
  const unsigned long long Side =
      (LA > LB ? LA : LB) + 1ull + kMxSpareRowsCols;
  return Side * Side;
}

// The documented longest sequence is the last that fits the budget.
static_assert((kMaxAlignLength + 1ull + kMxSpareRowsCols) *
                      (kMaxAlignLength + 1ull + kMxSpareRowsCols) <=
                  kMaxTracebackBytes,
              "kMaxAlignLength must fit");
static_assert((kMaxAlignLength + 2ull + kMxSpareRowsCols) *
                      (kMaxAlignLength + 2ull + kMxSpareRowsCols) >
                  kMaxTracebackBytes,
              "kMaxAlignLength must be the largest that fits");

void CheckViterbiSize(unsigned LA, unsigned LB) {
  if (TracebackMatrixBytes(LA, LB) > kMaxTracebackBytes)
    Die("ViterbiFast, too long LA=%u, LB=%u: the alignment would need a "
        "%.1f GB decision matrix; at most %u letters per sequence fit the "
        "%.1f GB limit",
        LA, LB, double(TracebackMatrixBytes(LA, LB)) / 1e9, kMaxAlignLength,
        double(kMaxTracebackBytes) / 1e9);
}

float AlignEmptySeq(AlignWorkspace &WS, unsigned LA, unsigned LB,
                    const AlnParams &AP, PathData &PD) {
  asserta(LA == 0 || LB == 0);
  unsigned Length = LA + LB;
  PD.Alloc(WS.m_Paths, Length);
  char Letter = (LA == 0) ? 'I' : 'D';
  float Open = (LA == 0) ? AP.LOpenA : AP.LOpenB;
  float Ext = (LA == 0) ? AP.LExtA : AP.LExtB;

  // Same left-to-right float order as the dynamic programme would use.
  float Score = 0;
  for (unsigned k = 0; k < Length; ++k) {
    PD.Front[k] = Letter;
    Score += (k == 0) ? Open : Ext;
  }
  PD.Front[Length] = 0;
  PD.Start = PD.Front;
  return Score;
}

float ViterbiFast(const char *A, unsigned LA, const char *B, unsigned LB,
                  const AlnParams &AP, PathData &PD) {
  return ViterbiFast(DefaultAlignWorkspace(), A, LA, B, LB, AP, PD);
}

float ViterbiFast(AlignWorkspace &WS, const char *A, unsigned LA,
                  const char *B, unsigned LB, const AlnParams &AP,
                  PathData &PD) {
  CheckViterbiSize(LA, LB);
  if (LA == 0 || LB == 0) return AlignEmptySeq(WS, LA, LB, AP, PD);

  WS.AllocBit(LA, LB);
  float *MRow = WS.m_MRow;  // MRow[j] holds M(i, j + 1) of the current row i
  float *DRow = WS.m_DRow;  // DRow[j] holds D(i, j)
  unsigned char **TBRows = WS.m_TBRows;
  float **SubstMx = AP.SubstMx;

  for (int j = -1; j <= int(LB); ++j) MRow[j] = kMinusInfinity;
  for (unsigned j = 0; j <= LB; ++j) DRow[j] = kMinusInfinity;

  for (unsigned i = 0; i < LA; ++i) {
    // I(i, j + 1) lies at the left end of A in row 0, inside after it.
    const float OpenA = (i == 0) ? AP.LOpenA : AP.OpenA;
    const float ExtA = (i == 0) ? AP.LExtA : AP.ExtA;
    const float *SubstRow = SubstMx[(unsigned char)A[i]];
    unsigned char *TBRow = TBRows[i];

    float DiagM = (i == 0) ? 0.0f : kMinusInfinity;  // M(i, j)
    float CurrI = kMinusInfinity;                      // I(i, j)
    for (unsigned j = 0; j < LB; ++j) {
      // D(i + 1, j) lies at the left end of B in column 0, inside after it.
      const float OpenB = (j == 0) ? AP.LOpenB : AP.OpenB;
      const float ExtB = (j == 0) ? AP.LExtB : AP.ExtB;

      // M(i+1, j+1) = max(M(i, j), D(i, j), I(i, j)) + S(a_{i+1}, b_{j+1}).
      // Ties: M wins unless D is strictly greater; the better of those wins
      // unless I is strictly greater.
      float Best = DiagM;
      unsigned char Bits = 0;
      if (DRow[j] > Best) {
        Best = DRow[j];
        Bits = kTBMFromD;
      }
      if (CurrI > Best) {
        Best = CurrI;
        Bits = kTBMFromI;
      }
      float NextDiagM = MRow[j];  // M(i, j + 1)
      MRow[j] = Best + SubstRow[(unsigned char)B[j]];

      // D(i+1, j) = max(D(i, j) + e, M(i, j) + g). Ties: opened from M.
      DRow[j] = DRow[j] + ExtB;
      if (DiagM + OpenB >= DRow[j]) {
        DRow[j] = DiagM + OpenB;
        Bits |= kTBDOpen;
      }

      // I(i, j+1) = max(I(i, j) + e, M(i, j) + g). Ties: opened from M.
      CurrI = CurrI + ExtA;
      if (DiagM + OpenA >= CurrI) {
        CurrI = DiagM + OpenA;
        Bits |= kTBIOpen;
      }

      TBRow[j] = Bits;
      DiagM = NextDiagM;
    }

    // D(i+1, LB) lies at the right end of B: max(D(i, LB) + RExtB,
    // M(i, LB) + ROpenB), ties opened from M. DiagM now holds M(i, LB).
    TBRow[LB] = 0;
    DRow[LB] = DRow[LB] + AP.RExtB;
    if (DiagM + AP.ROpenB >= DRow[LB]) {
      DRow[LB] = DiagM + AP.ROpenB;
      TBRow[LB] = kTBDOpen;
    }
  }

  // Last row, I at the right end of A: I(LA, j+1) = max(I(LA, j) + RExtA,
  // M(LA, j) + ROpenA). Ties: here the extension wins unless the opening is
  // strictly greater. I(LA, 1) is minus infinity since M(LA, 0) is.
  unsigned char *LastTBRow = TBRows[LA];
  float LastI = kMinusInfinity;
  for (unsigned j = 1; j < LB; ++j) {
    float Ext = LastI + AP.RExtA;
    float Open = MRow[j - 1] + AP.ROpenA;  // M(LA, j)
    if (Open > Ext) {
      LastTBRow[j] = kTBIOpen;
      LastI = Open;
    } else {
      LastTBRow[j] = 0;
      LastI = Ext;
    }
  }

  // End: D when D(LA, LB) > M(LA, LB), else M; then I when I(LA, LB) is
  // strictly greater than that.
  float EndM = MRow[LB - 1];
  float EndD = DRow[LB];
  float Score = EndM;
  char State = 'M';
  if (EndD > Score) {
    Score = EndD;
    State = 'D';
  }
  if (LastI > Score) {
    Score = LastI;
    State = 'I';
  }

  TraceBackBit(WS, LA, LB, State, PD);
  return Score;
}
