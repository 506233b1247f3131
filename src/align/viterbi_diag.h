// The anti-diagonal vector kernels of the global aligner (AVX-512BW: 32
// lanes, AVX2: 16 lanes, NEON: 16 lanes in two vectors of 8) and what they
// share with code built for the baseline processor. The description below is of the 32-lane kernel; the
// 16-lane one is the same with 16 for 32 and stripes of StripeRows rows.
//
// It runs the same integer programme as the row kernels (viterbi_simd.h:
// doubled scores in 16 bits, the floor as minus infinity, saturating adds),
// so every value, and so every decision, is the reference's. Only the order
// differs. Rows are taken in blocks of kDiagLanes, and up to
// kDiagMaxVectors blocks make a stripe that is swept in one pass: lane l of
// vector v of a stripe that starts at row r0 holds row r = r0 + 32 v + l,
// and step t of the stripe holds the cells (r, t - 32 v - l), one
// anti-diagonal. Each decision depends on the cell's own M, D and I only,
// and
//   I(r, c + 1) comes from the same lane one step back,
//   D(r + 1, c) from the lane above one step back,
//   M(r + 1, c + 1) from the lane above two steps back,
// so a step is a handful of lane-wise operations and a one-lane shift per
// vector, with no scan along a row. Lane 0 of vector v > 0 takes the last
// lane of vector v - 1; lane 0 of vector 0 takes its D and best-of-three
// values from the stripe above through two boundary arrays by column, which
// every stripe reads ahead of where it writes its own last lane into them.
// Taller stripes make those boundary moves rarer.
//
// The decisions are kept as bit masks, a 32-bit word per block of 32 rows,
// step and kind of decision (one bit a row); row r of column c is decided
// at step c + (r mod StripeRows) of its stripe whatever the lane count, so
// both kernels share the layout and the traceback that reads them
// (TraceBackDiag) walks them cell by cell with the reference's rules. Row
// LA (I at the right end of A, where extension wins ties) is computed
// afterwards from the last stripe's values of row LA - 1.
#pragma once

#include <cstdint>

#include "align/align.h"
#include "align/align_workspace.h"

constexpr unsigned kDiagLanes = 32;  // also the rows of a decision word
constexpr unsigned kDiagMaxVectors = 4;  // blocks of a 32-lane stripe
// Words of decisions a step, in this order.
enum DiagBit { kDiagFromD = 0, kDiagFromI = 1, kDiagDOpen = 2, kDiagIOpen = 3 };
constexpr unsigned kDiagBitKinds = 4;
// Entries of the substitution table one two-source permutation reads.
constexpr unsigned kDiagTableSize = 64;
// Entries in front of column 0 in the boundary and last-row arrays: the
// last-lane stores of the first steps land there.
constexpr unsigned kDiagFront = kDiagLanes * (kDiagMaxVectors + 1);

// The two forms of plan. 32 lanes (AVX-512BW): substitution scores from a
// 64-entry table of words with a zero row and column (permutations of two
// 32-word vectors); a word of decisions per kind, bit r mod 32 for row r.
// 16 lanes (AVX2): scores from up to 32 entries of bytes (byte shuffles
// within 16-byte halves); a word per block of 16 rows holds two kinds
// (FromD with FromI, DOpen with IOpen), as one byte pack of the two masks
// lays them out: bit (l mod 8) + 8 (kind mod 2) + 16 (l / 8) for lane l.
enum DiagForm { kDiagForm32, kDiagForm16 };
// Byte-table indices: the entry in the high byte of a word; a set top bit
// (the rows above and below A, the columns before and after B) gives 0.
// Indices are added with unsigned byte saturation, so two such stay set.
constexpr uint16_t kDiagByteOutside = 0x8080;
constexpr unsigned kDiagByteTableHalf = 16;  // entries one shuffle reads
constexpr unsigned kDiagByteTableSize = 2 * kDiagByteTableHalf;

// The integer form of one alignment for the anti-diagonal kernel; arrays
// live in the workspace it was made in. A plain aggregate, like
// ViterbiSimdPlan, so that no shared constructor is emitted by the kernel
// file.
struct ViterbiDiagPlan {
  unsigned LA, LB;
  unsigned StripeRows;  // rows a stripe sweeps, a multiple of kDiagLanes
  unsigned Blocks;      // rows 0 .. LA - 1 in blocks of kDiagLanes
  unsigned Stripes;     // StripeRows rows each, the last what is left
  unsigned BlockSteps;  // LB + StripeRows words a block
  // Word table: doubled substitution scores at AIndex[a] + BIndex of b;
  // row 0 and column 0 of the table are zero (the A index of row -1, the B
  // index of the letters before and after B).
  alignas(64) int16_t Table[kDiagTableSize];
  // Byte table: entries 0-15 and 16-31, each twice (both 16-byte halves).
  alignas(32) int8_t ByteTable[2][kDiagByteTableHalf * 2];
  bool TwoByteTables;  // more than 16 entries
  int16_t AIndex[256];  // by letter byte of A
  // By column, reversed: lane l of a vector loaded at X + Reversed(t) holds
  // the value for column t - l. Reversed(t) = RevEnd - t.
  const int16_t *BIndexRev;  // B index of letter B[t - l]
  const int16_t *DOpenRev;   // doubled D gap scores of column t - l
  const int16_t *DExtRev;
  unsigned RevEnd;
  int16_t IOpen[3], IExt[3];  // doubled I gap scores: row 0, inner, row LA
  // Boundaries by column (valid from index -kDiagFront): D(r0, c) and the
  // best of M, D and I at (r0 - 1, c), for the stripe at r0.
  int16_t *DBound;
  int16_t *BestBound;
  int16_t *BestLast;  // the best of three at (LA - 1, c), c = 0 .. LB
  int16_t *DLast;     // D(LA, c)
  DiagForm Form;
  // Decisions at stripe step t: 32 lanes, kind k of block b (32 rows) at
  // Bits[k][b x BlockSteps + t]; 16 lanes, kinds 2 p and 2 p + 1 of block b
  // (16 rows) at Bits[p][b x BlockSteps + t], Bits[2] and Bits[3] unused.
  uint32_t *Bits[kDiagBitKinds];
  uint8_t *LastOpen;  // row LA: I(LA, c + 1) opened from M(LA, c)
  int16_t *LastScores;  // doubled S(a_LA, b_c + 1), c = 0 .. LB - 1
};

// ViterbiSimdIsExact, then whether the letters fit the table (words:
// (classes of A + 1) x (classes of B + 1) <= 64; bytes: classes of A x
// classes of B <= 32, those that score 0 throughout left out, and every
// doubled score in a signed byte), then the plan in WS for stripes of
// StripeRows rows.
bool PlanViterbiDiag(AlignWorkspace &WS, const char *A, unsigned LA,
                     const char *B, unsigned LB, const AlnParams &AP,
                     DiagForm Form, unsigned StripeRows, ViterbiDiagPlan &Plan);

// Row LA and the end rule from Plan.BestLast and Plan.DLast: returns twice
// the score and sets State; fills Plan.LastOpen.
int FinishViterbiDiag(ViterbiDiagPlan &Plan, char &State);

// The path ending in State at cell (LA, LB), from the plan's decisions.
void TraceBackDiag(AlignWorkspace &WS, const ViterbiDiagPlan &Plan,
                   char State, PathData &PD);

// The kernels, with ViterbiFast's signature and results (the decision bytes
// excepted: they keep their own). Pairs the plan declines go to the row
// kernel of the same instruction set, which hands on to ViterbiFast in turn.
float ViterbiFastAvx512Diag(AlignWorkspace &WS, const char *A, unsigned LA,
                            const char *B, unsigned LB, const AlnParams &AP,
                            PathData &PD);
float ViterbiFastAvx2Diag(AlignWorkspace &WS, const char *A, unsigned LA,
                          const char *B, unsigned LB, const AlnParams &AP,
                          PathData &PD);
// The same on 64-bit ARM's NEON (16 lanes of the byte form in two 8-lane
// vectors); pairs its plan declines go to ViterbiFast.
float ViterbiFastNeonDiag(AlignWorkspace &WS, const char *A, unsigned LA,
                          const char *B, unsigned LB, const AlnParams &AP,
                          PathData &PD);
