// Global alignment of two nucleotide sequences with affine gap scores and
// cheaper end gaps, returning an 'M' / 'D' / 'I' path:
//   'M' aligns the next letter of A with the next letter of B,
//   'D' sets the next letter of A against a gap (a gap in B),
//   'I' sets the next letter of B against a gap (a gap in A).
// The dynamic programme keeps one row of scores per state and stores four
// decision bits per cell in one byte of a global matrix; the traceback reads
// them back. Single-threaded and not reentrant: the byte matrix, the score
// rows and the parameter set are shared by all calls.
#pragma once

#include "align/alnparams.h"
#include "align/mx.h"
#include "align/path.h"
#include "seq/seqinfo.h"

// Minus infinity of the score arithmetic (-8,999,999,488 as a float): adding
// ordinary scores to it leaves it unchanged.
constexpr float kMinusInfinity = -9e9f;

// Largest LA x LB the aligner accepts (keeps the byte matrix near 100 MB).
constexpr unsigned long long kMaxAlignCells = 100000000ull;

// Bits of a traceback byte at row r, column c (1-based cells):
constexpr unsigned char kTBMFromD = 1;  // M(r+1, c+1) came from D(r, c)
constexpr unsigned char kTBMFromI = 2;  // M(r+1, c+1) came from I(r, c)
constexpr unsigned char kTBDOpen = 4;   // D(r+1, c) opened from M(r, c)
constexpr unsigned char kTBIOpen = 8;   // I(r, c+1) opened from M(r, c)
constexpr unsigned char kTBLocalStart = 16;  // read by the local traceback only

// Re-initialises the aligner's parameter set (AlnParams::Init(true)) and
// aligns A with B through the selected dynamic-programming kernel. On return
// PD holds the path; the caller gives it back with PD.Free().
void AlignGlobal(const SeqInfo &A, const SeqInfo &B, PathData &PD);

// The plain dynamic programme, the reference for every faster kernel.
// Returns the global alignment score and fills PD with the path.
float ViterbiFast(const char *A, unsigned LA, const char *B, unsigned LB,
                  const AlnParams &AP, PathData &PD);

// Sizes g_TBBit for (LA + 1) x (LB + 1) and grows the score rows when LB
// exceeds their capacity.
void AllocBit(unsigned LA, unsigned LB);

// Writes the path ending in State at cell (LA, LB) into PD, backwards.
void TraceBackBit(unsigned LA, unsigned LB, char State, PathData &PD);

// Traceback of a local alignment whose last aligned letters are A[Besti]
// and B[Bestj]; it stops after an 'M' whose predecessor byte carries only
// kTBLocalStart, and returns the letters covered through Leni and Lenj.
// Nothing in this program fills kTBLocalStart.
void TraceBackBitSW(unsigned LA, unsigned LB, unsigned Besti, unsigned Bestj,
                    unsigned &Leni, unsigned &Lenj, PathData &PD);

// Shared by every kernel: dies with "ViterbiFast, too long LA=%u, LB=%u"
// when LA x LB exceeds kMaxAlignCells.
void CheckViterbiSize(unsigned LA, unsigned LB);

// Alignment when either sequence is empty: all 'D' or all 'I' letters (an
// empty path when both are empty), scored as a left-end gap, without
// touching the matrix.
float AlignEmptySeq(unsigned LA, unsigned LB, const AlnParams &AP,
                    PathData &PD);

// Module storage, kept from call to call and never shrunk.
extern Mx<unsigned char> g_TBBit;  // "TBBit"
extern unsigned char **g_TBRows;   // g_TBBit's row pointers
extern float *g_MRow;              // M scores of the current row, from [-1]
extern float *g_DRow;              // D scores of the current row, from [-1]
extern unsigned g_RowCapacity;     // largest LB the rows can take

// Dynamic-programming kernels. Every kernel has ViterbiFast's signature and
// gives exactly its results; AlignGlobal calls the selected one.
using ViterbiFunc = float (*)(const char *A, unsigned LA, const char *B,
                              unsigned LB, const AlnParams &AP, PathData &PD);
struct ViterbiKernel {
  const char *Name;
  ViterbiFunc Func;
  bool (*Available)();  // whether this machine can run it
};

constexpr const char *kReferenceKernelName = "reference";

// The registry, in order of preference (the reference last).
const ViterbiKernel *GetViterbiKernels(unsigned &Count);
// Chooses the kernel AlignGlobal uses; false (and no change) when the name is
// unknown or the kernel cannot run here.
bool SelectViterbiKernel(const char *Name);
const ViterbiKernel &GetSelectedViterbiKernel();
