// The traceback byte matrix, the score rows, and the walks that turn the
// stored decision bits back into a path.
#include <climits>

#include "align/align.h"
#include "util/log.h"
#include "util/mem.h"

static constexpr const char *kAssertModule = "tracebackbit";

Mx<unsigned char> g_TBBit;
unsigned char **g_TBRows = nullptr;
float *g_MRow = nullptr;
float *g_DRow = nullptr;
unsigned g_RowCapacity = 0;

namespace {

// Rows are regrown with this much headroom beyond the LB that needed it.
constexpr unsigned kRowHeadroom = 128;
// Each row holds g_RowCapacity + 3 floats; the first serves as index -1.
constexpr unsigned kRowExtraFloats = 3;

float *g_MRowBlock = nullptr;
float *g_DRowBlock = nullptr;

}  // namespace

void AllocBit(unsigned LA, unsigned LB) {
  g_TBBit.Alloc("TBBit", LA + 1, LB + 1, nullptr, UINT_MAX, UINT_MAX);
  g_TBRows = g_TBBit.m_Data;
  if (LB <= g_RowCapacity) return;

  myfree(g_MRowBlock);
  myfree(g_DRowBlock);
  g_RowCapacity = LB + kRowHeadroom;
  unsigned RowBytes = (g_RowCapacity + kRowExtraFloats) * unsigned(sizeof(float));
  g_MRowBlock = (float *)mymalloc(RowBytes);
  g_DRowBlock = (float *)mymalloc(RowBytes);
  g_MRow = g_MRowBlock + 1;
  g_DRow = g_DRowBlock + 1;
}

namespace {

// One step of a traceback from cell (i, j) in State: moves to the
// predecessor cell and returns the state there. With Local, an 'M' whose
// byte carries only the local-start bit ends the walk (Stop).
char StepBack(char State, unsigned &i, unsigned &j, bool Local, bool &Stop,
              const char *Caller) {
  switch (State) {
    case 'M': {
      asserta(i > 0 && j > 0);
      const unsigned char t = g_TBRows[i - 1][j - 1];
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
      if (g_TBRows[i - 1][j] & kTBDOpen) State = 'M';
      --i;
      return State;
    case 'I':
      asserta(j > 0);
      if (g_TBRows[i][j - 1] & kTBIOpen) State = 'M';
      --j;
      return State;
    default:
      Die("%s, invalid state %c", Caller, State);
  }
}

}  // namespace

void TraceBackBit(unsigned LA, unsigned LB, char State, PathData &PD) {
  PD.Alloc(LA + LB);
  char *Letter = PD.Back;
  *Letter = 0;

  unsigned i = LA;
  unsigned j = LB;
  bool Stop = false;
  while (i != 0 || j != 0) {
    *--Letter = State;
    State = StepBack(State, i, j, false, Stop, "TraceBackBit");
  }
  PD.Start = Letter;
}

void TraceBackBitSW(unsigned LA, unsigned LB, unsigned Besti, unsigned Bestj,
                    unsigned &Leni, unsigned &Lenj, PathData &PD) {
  PD.Alloc(LA + LB);
  char *Letter = PD.Back;
  *Letter = 0;

  // Cell (Besti + 1, Bestj + 1) holds the last aligned pair.
  unsigned i = Besti + 1;
  unsigned j = Bestj + 1;
  char State = 'M';
  bool Stop = false;
  while (!Stop && (i != 0 || j != 0)) {
    *--Letter = State;
    State = StepBack(State, i, j, true, Stop, "TraceBackBitSW");
  }
  Leni = Besti + 1 - i;
  Lenj = Bestj + 1 - j;
  PD.Start = Letter;
}
