// The end of the anti-diagonal kernel's programme (row LA and the end rule)
// and the traceback over its decision masks. Built without instruction-set
// flags.
#include "align/viterbi_diag.h"
#include "align/viterbi_simd.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "viterbi_diag_trace";

namespace {

// The kernels' saturating 16-bit addition.
int AddSat(int x, int y) {
  int Sum = x + y;
  return Sum < INT16_MIN ? INT16_MIN : Sum > INT16_MAX ? INT16_MAX : Sum;
}

}  // namespace

int FinishViterbiDiag(ViterbiDiagPlan &P, char &State) {
  // M(LA, j) = best at (LA - 1, j - 1) + S(a_LA, b_j), as the stripes would
  // have it; M(LA, 0) is minus infinity.
  auto MLast = [&](unsigned j) {
    return j == 0 ? int(kSimdFloor) : AddSat(P.BestLast[j - 1], P.LastScores[j - 1]);
  };

  // Row LA, I at the right end of A: I(LA, j + 1) = max(I(LA, j) + e,
  // M(LA, j) + g), the extension winning ties; I(LA, 1) is minus infinity.
  const int Open = P.IOpen[2], Ext = P.IExt[2];
  int LastI = kSimdFloor;
  P.LastOpen[0] = 0;  // I(LA, 1) is never on a path
  for (unsigned j = 1; j < P.LB; ++j) {
    int Extended = AddSat(LastI, Ext);
    int Opened = AddSat(MLast(j), Open);
    P.LastOpen[j] = Opened > Extended;
    LastI = Opened > Extended ? Opened : Extended;
  }

  // End: D when D(LA, LB) > M(LA, LB), else M; then I when strictly greater.
  int Score = MLast(P.LB);
  State = 'M';
  if (P.DLast[P.LB] > Score) {
    Score = P.DLast[P.LB];
    State = 'D';
  }
  if (LastI > Score) {
    Score = LastI;
    State = 'I';
  }
  return Score;
}

namespace {

// Decision Kind of the cell at row r, column c (r < LA): the row lies
// r mod StripeRows rows into its stripe, which reaches the cell at step
// c + (r mod StripeRows).
bool Decision(const ViterbiDiagPlan &P, unsigned Kind, unsigned r, unsigned c) {
  const unsigned Step = c + r % P.StripeRows;
  if (P.Form == kDiagForm32) {
    const unsigned Block = r / kDiagLanes, Bit = r % kDiagLanes;
    return (P.Bits[Kind][size_t(Block) * P.BlockSteps + Step] >> Bit) & 1u;
  }
  constexpr unsigned kLanes16 = 16, kHalf = 8;
  const unsigned Block = r / kLanes16, Lane = r % kLanes16;
  const unsigned Bit = Lane % kHalf + kHalf * (Kind % 2) + 2 * kHalf * (Lane / kHalf);
  return (P.Bits[Kind / 2][size_t(Block) * P.BlockSteps + Step] >> Bit) & 1u;
}

}  // namespace

void TraceBackDiag(AlignWorkspace &WS, const ViterbiDiagPlan &P, char State,
                   PathData &PD) {
  PD.Alloc(WS.m_Paths, P.LA + P.LB);
  char *Letter = PD.Back;
  *Letter = 0;

  unsigned i = P.LA, j = P.LB;
  while (i != 0 || j != 0) {
    *--Letter = State;
    switch (State) {
      case 'M':
        asserta(i > 0 && j > 0);
        // The FromD mask is kept even where I beats D as well: I first.
        if (Decision(P, kDiagFromI, i - 1, j - 1))
          State = 'I';
        else if (Decision(P, kDiagFromD, i - 1, j - 1))
          State = 'D';
        --i;
        --j;
        break;
      case 'D':
        asserta(i > 0);
        if (Decision(P, kDiagDOpen, i - 1, j)) State = 'M';
        --i;
        break;
      case 'I': {
        asserta(j > 0);
        bool Opened = i == P.LA ? P.LastOpen[j - 1] != 0
                                : Decision(P, kDiagIOpen, i, j - 1);
        if (Opened) State = 'M';
        --j;
        break;
      }
      default:
        Die("TraceBackBit, invalid state %c", State);
    }
  }
  PD.Start = Letter;
}
