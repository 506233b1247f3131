// The vector kernels of the global aligner and what they share.
//
// A vector kernel runs the same dynamic programme as ViterbiFast on 16-bit
// integers holding twice the float scores. That is exact only when every
// score is a half-integer of small size and no value can reach the integer
// floor; PlanViterbiSimd checks this for the given parameters and lengths
// and prepares the integer data. When it declines, a kernel hands the pair
// to ViterbiFast, so every kernel returns exactly ViterbiFast's score, path
// and decision bytes.
//
// Why doubled integers decide exactly like the floats:
//  - Each finite float value of the programme is a sum of the scores along
//    one path, a multiple of 0.5 far below 2^22 in size, so float sums and
//    comparisons are exact and twice the value is an exact integer.
//  - Minus infinity (-9e9f) plus any score of size below 512 rounds back to
//    -9e9f, and minus infinity only ever receives gap scores (the maximum
//    of M, D and I that a substitution score is added to always has a
//    finite term). The kernels hold it as kSimdFloor, the lowest 16-bit
//    value, and add with saturation, so "floor + gap" stays at the floor and
//    ties between two minus infinities come out as in the floats.
//  - Saturating addition of a non-positive number is monotone and
//    distributes over max, so the order in which a kernel combines
//    candidates (for instance a prefix scan of I along a row) does not
//    matter, as long as every finite value stays above the floor with room
//    to spare. The bound below makes sure of that.
#pragma once

#include <cstdint>

#include "align/align.h"
#include "align/align_workspace.h"

// Lanes of the widest kernel (AVX-512, 16-bit lanes); arrays are padded for
// it, so lanes past the row end read and write padding only.
constexpr unsigned kSimdMaxLanes = 32;
constexpr unsigned kSimdRowPadding = 2 * kSimdMaxLanes;

// Minus infinity of the integer programme.
constexpr int16_t kSimdFloor = INT16_MIN;

// Largest size of one doubled score (a substitution or gap score): keeps
// minus infinity absorbing in the floats (|score| < 512) and lane-wide sums
// of scores inside 16 bits.
constexpr int kSimdMaxUnitScore = 1000;
// Largest size allowed for the bound on doubled values (below INT16_MAX).
constexpr int kSimdValueLimit = 32000;
// Most distinct substitution rows (letters of A that score differently).
constexpr unsigned kSimdMaxProfileRows = 16;

// Gap scores of I by row: row 0 (left end of A), inner rows, row LA.
enum SimdRowKind { kSimdRowFirst = 0, kSimdRowInner = 1, kSimdRowLast = 2 };
constexpr unsigned kSimdRowKinds = 3;

// The integer form of one alignment. Arrays hold LB + 1 columns plus
// kSimdRowPadding; MRow[r] and DRow are valid from index -1; they lie in
// the workspace the plan was made in. A plain aggregate (no member
// initialisers) so that the kernel files, built with other instruction
// sets, never emit a shared constructor for it.
struct ViterbiSimdPlan {
  int16_t IOpen[kSimdRowKinds];  // doubled gap scores of I by row kind
  int16_t IExt[kSimdRowKinds];
  const int16_t *DOpen;  // doubled gap scores of D by column
  const int16_t *DExt;
  // Profile + ProfileStride x AClass[a]: twice S(a, B[c]) for c < LB.
  const int16_t *Profile;
  unsigned ProfileStride;
  uint8_t AClass[256];    // by letter byte of A
  int16_t *MRow[2];       // two rows of M, used in turn
  int16_t *DRow;
  int16_t *Scratch;  // I of the last row
};

// Whether the integer programme is exact for these sequences and scores:
// every gap score doubled is an integer in [-kSimdMaxUnitScore, 0]; every
// substitution score between a letter of A and a letter of B doubled is an
// integer of size at most kSimdMaxUnitScore; the letters of A fall in at
// most kSimdMaxProfileRows classes; and, in doubled scores, with
//   N = max(LA, LB), n = min(LA, LB), G the largest gap size, E the largest
//   extension size of I, Sneg the largest mismatch size and Spos the
//   largest positive substitution (each 0 if none), End(N) the larger
//   left-end gap of N letters in A or in B, W = kSimdMaxLanes:
//   low  = End(N) + Sneg x n + 2 G + W x E <= kSimdValueLimit,
//   high = Spos x n + W x E + G <= kSimdValueLimit.
// Why that suffices: every finite value is the best score of the paths
// into its cell, so it is at least the score of one of them: M(i, j) at
// least a left-end gap of |i - j| letters and then min(i, j)
// substitutions, D and I at least such an M plus one gap opening; a
// compared candidate is one gap lower still. No value exceeds Spos x n.
// The kernels' scan of I adds up to W x E within a vector. So all finite
// values, shifted or not, stay clear of the floor and of INT16_MAX.
bool ViterbiSimdIsExact(const char *A, unsigned LA, const char *B,
                        unsigned LB, const AlnParams &AP);

// ViterbiSimdIsExact, then fills Plan with arrays in WS (kept and reused
// from call to call). LA and LB must both be at least 1.
bool PlanViterbiSimd(AlignWorkspace &WS, const char *A, unsigned LA,
                     const char *B, unsigned LB, const AlnParams &AP,
                     ViterbiSimdPlan &Plan);

// The kernels, each with ViterbiFast's signature and results; each may run
// only where its instruction set is available.
float ViterbiFastSse41(AlignWorkspace &WS, const char *A, unsigned LA,
                       const char *B, unsigned LB, const AlnParams &AP,
                       PathData &PD);
float ViterbiFastAvx2(AlignWorkspace &WS, const char *A, unsigned LA,
                      const char *B, unsigned LB, const AlnParams &AP,
                      PathData &PD);
float ViterbiFastAvx512(AlignWorkspace &WS, const char *A, unsigned LA,
                        const char *B, unsigned LB, const AlnParams &AP,
                        PathData &PD);

// What this processor (and its operating system) supports, detected once.
bool CpuHasSse41();
bool CpuHasAvx2();
bool CpuHasAvx512bw();
