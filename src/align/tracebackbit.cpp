// The walks that turn the decision bits stored in a workspace back into a
// path.
#include "align/align.h"
#include "align/align_workspace.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "tracebackbit";

namespace {

// One step of a traceback from cell (i, j) in State: moves to the
// predecessor cell and returns the state there. With Local, an 'M' whose
// byte carries only the local-start bit ends the walk (Stop).
char StepBack(unsigned char *const *TBRows, char State, unsigned &i,
              unsigned &j, bool Local, bool &Stop, const char *Caller) {
  switch (State) {
    case 'M': {
      asserta(i > 0 && j > 0);
      const unsigned char t = TBRows[i - 1][j - 1];
      if (t & kTBMFromD)
        State = 'D';
      else if (t & kTBMFromI)
        State = 'I';
      else if (Local && (t & kTBLocalStart))
        Stop = true;
      --i;
      --j;
      return State;
    }
    case 'D':
      asserta(i > 0);
      if (TBRows[i - 1][j] & kTBDOpen) State = 'M';
      --i;
      return State;
    case 'I':
      asserta(j > 0);
      if (TBRows[i][j - 1] & kTBIOpen) State = 'M';
      --j;
      return State;
    default:
      Die("%s, invalid state %c", Caller, State);
  }
}

}  // namespace

void TraceBackBit(AlignWorkspace &WS, unsigned LA, unsigned LB, char State,
                  PathData &PD) {
  PD.Alloc(WS.m_Paths, LA + LB);
  unsigned char *const *TBRows = WS.m_TBRows;
  char *Letter = PD.Back;
  *Letter = 0;

  unsigned i = LA;
  unsigned j = LB;
  bool Stop = false;
  while (i != 0 || j != 0) {
    *--Letter = State;
    State = StepBack(TBRows, State, i, j, false, Stop, "TraceBackBit");
  }
  PD.Start = Letter;
}

void TraceBackBitSW(AlignWorkspace &WS, unsigned LA, unsigned LB,
                    unsigned Besti, unsigned Bestj, unsigned &Leni,
                    unsigned &Lenj, PathData &PD) {
  PD.Alloc(WS.m_Paths, LA + LB);
  unsigned char *const *TBRows = WS.m_TBRows;
  char *Letter = PD.Back;
  *Letter = 0;

  // Cell (Besti + 1, Bestj + 1) holds the last aligned pair.
  unsigned i = Besti + 1;
  unsigned j = Bestj + 1;
  char State = 'M';
  bool Stop = false;
  while (!Stop && (i != 0 || j != 0)) {
    *--Letter = State;
    State = StepBack(TBRows, State, i, j, true, Stop, "TraceBackBitSW");
  }
  Leni = Besti + 1 - i;
  Lenj = Bestj + 1 - j;
  PD.Start = Letter;
}
