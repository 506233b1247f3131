// Global alignment of two nucleotide sequences with affine gap scores and
// cheaper end gaps, returning an 'M' / 'D' / 'I' path:
//   'M' aligns the next letter of A with the next letter of B,
//   'D' sets the next letter of A against a gap (a gap in B),
//   'I' sets the next letter of B against a gap (a gap in A).
// The dynamic programme keeps one row of scores per state and stores four
// decision bits per cell in one byte of a matrix; the traceback reads them
// back. Re-entrant: the byte matrix, the score rows, the vector kernels'
// plan and the path blocks belong to the caller's AlignWorkspace
// (align_workspace.h), so alignments on different workspaces may run at
// once on different threads. The scores are the caller's argument; the
// parameter set and substitution matrix of each score set are built once,
// at its first alignment, the kernel choice at the first alignment of all,
// and both are only read afterwards. The calls without a workspace use the
// default one and are for one thread only.
#pragma once

#include <string>

#include "align/alnparams.h"
#include "align/mx.h"
#include "align/path.h"
#include "seq/seqinfo.h"

// Minus infinity of the score arithmetic (-8,999,999,488 as a float): adding
// ordinary scores to it leaves it unchanged.
constexpr float kMinusInfinity = -9e9f;

// The decision matrix is the aligner's only large buffer: one byte per cell,
// held square with side max(LA, LB) + 1 + kMxSpareRowsCols (the matrix
// store's growth rule), so its size follows the longer sequence alone. A
// fixed budget rather than the memory free at the time keeps a run's fate
// the same on every machine that has the memory: 2 GiB lets either sequence
// reach kMaxAlignLength letters (four times a full ribosomal operon, and
// longer than any chimera of two operons). Each aligner workspace holds one
// such matrix.
constexpr unsigned long long kMaxTracebackBytes = 1ull << 31;
constexpr unsigned kMaxAlignLength = 46323;

// Bits of a traceback byte at row r, column c (1-based cells):
constexpr unsigned char kTBMFromD = 1;  // M(r+1, c+1) came from D(r, c)
constexpr unsigned char kTBMFromI = 2;  // M(r+1, c+1) came from I(r, c)
constexpr unsigned char kTBDOpen = 4;   // D(r+1, c) opened from M(r, c)
constexpr unsigned char kTBIOpen = 8;   // I(r, c+1) opened from M(r, c)
constexpr unsigned char kTBLocalStart = 16;  // read by the local traceback only

class AlignWorkspace;

// Aligns A with B through the selected dynamic-programming kernel with the
// aligner's parameter set for Scores (GetAlignerParams), in the default
// workspace. On return PD holds the path; the caller gives it back with
// PD.Free(). AlignGlobal(WS, Scores, A, B, PD) in align_workspace.h does the
// same in WS.
void AlignGlobal(const AlignScores &Scores, const SeqInfo &A, const SeqInfo &B,
                 PathData &PD);

// The plain dynamic programme, the reference for every faster kernel.
// Returns the global alignment score and fills PD with the path. Without a
// workspace it runs in the default one.
float ViterbiFast(AlignWorkspace &WS, const char *A, unsigned LA,
                  const char *B, unsigned LB, const AlnParams &AP,
                  PathData &PD);
float ViterbiFast(const char *A, unsigned LA, const char *B, unsigned LB,
                  const AlnParams &AP, PathData &PD);

// Writes the path ending in State at cell (LA, LB) of WS's decision bytes
// into PD, backwards.
void TraceBackBit(AlignWorkspace &WS, unsigned LA, unsigned LB, char State,
                  PathData &PD);

// Traceback of a local alignment whose last aligned letters are A[Besti]
// and B[Bestj]; it stops after an 'M' whose predecessor byte carries only
// kTBLocalStart, and returns the letters covered through Leni and Lenj.
// Nothing in this program fills kTBLocalStart.
void TraceBackBitSW(AlignWorkspace &WS, unsigned LA, unsigned LB,
                    unsigned Besti, unsigned Bestj, unsigned &Leni,
                    unsigned &Lenj, PathData &PD);

// Bytes of the square decision matrix that a pair of these lengths needs.
unsigned long long TracebackMatrixBytes(unsigned LA, unsigned LB);

// Shared by every kernel: dies with "ViterbiFast, too long LA=%u, LB=%u"
// and the reason when the decision matrix would exceed kMaxTracebackBytes.
void CheckViterbiSize(unsigned LA, unsigned LB);

// Alignment when either sequence is empty: all 'D' or all 'I' letters (an
// empty path when both are empty), scored as a left-end gap, without
// touching the matrix. PD's block comes from WS.
float AlignEmptySeq(AlignWorkspace &WS, unsigned LA, unsigned LB,
                    const AlnParams &AP, PathData &PD);

// Dynamic-programming kernels. Every kernel has the workspace form of
// ViterbiFast's signature and gives exactly its results; AlignGlobal calls
// the selected one.
using ViterbiFunc = float (*)(AlignWorkspace &WS, const char *A, unsigned LA,
                              const char *B, unsigned LB, const AlnParams &AP,
                              PathData &PD);
struct ViterbiKernel {
  const char *Name;
  ViterbiFunc Func;
  bool (*Available)();  // whether this machine can run it
  // Whether it leaves ViterbiFast's decision bytes in the workspace's
  // matrix; a kernel that keeps its decisions in a layout of its own walks
  // them with its own traceback and leaves that matrix alone.
  bool ReferenceBytes;
};

constexpr const char *kReferenceKernelName = "reference";

// The registry, in order of preference (the reference last).
const ViterbiKernel *GetViterbiKernels(unsigned &Count);
// Chooses the kernel AlignGlobal uses, for the whole process; false (and no
// change) when the name is unknown or the kernel cannot run here. Set it
// before alignments start: a call that is already running keeps the kernel
// it began with. Without a choice, the first alignment (or question) takes
// the best kernel this machine runs, or the reference under
// MIVRA_REFERENCE.
// MIVRA_KERNEL=<name> forces a kernel at start-up (MIVRA_REFERENCE wins over
// it); a name that is unknown or cannot run here is a fatal error.
bool SelectViterbiKernel(const char *Name);
const ViterbiKernel &GetSelectedViterbiKernel();
// Why the selected kernel is the one: forced, chosen by name, or the first
// this processor runs (naming those before it that cannot).
std::string SelectedViterbiKernelReason();
