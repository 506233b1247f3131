// Everything one global alignment writes (decision bytes, score rows, the
// vector kernels' plan, path storage) lives in a workspace owned by the
// caller, so that several alignments can run at once, one per workspace.
// What alignments only read (the parameter set and substitution matrix of
// each score set, the chosen kernel) is built once, before the first
// alignment that needs it, and shared.
//
// A workspace is used by one thread at a time; the paths it lends go back
// to it, so free them on that thread and before the workspace ends.
// Storage is kept from call to call and only grown.
#pragma once

#include <cstddef>
#include <cstdint>

#include "align/alnparams.h"
#include "align/mx.h"
#include "align/path.h"
#include "seq/seqinfo.h"

class AlignWorkspace {
 public:
  AlignWorkspace();
  ~AlignWorkspace();
  AlignWorkspace(const AlignWorkspace &) = delete;
  AlignWorkspace &operator=(const AlignWorkspace &) = delete;

  // Sizes the decision bytes for (LA + 1) x (LB + 1) and grows the score
  // rows when LB exceeds their capacity.
  void AllocBit(unsigned LA, unsigned LB);
  // Room for Entries 16-bit values of the vector kernels' plan, starting
  // on a 64-byte boundary.
  int16_t *GrowSimdBlock(unsigned Entries);
  // Room for Bytes of the anti-diagonal kernel's plan and decisions,
  // starting on a 64-byte boundary.
  uint8_t *GrowDiagBlock(size_t Bytes);
  // The shared parameter set of Scores (GetAlignerParams). The workspace
  // remembers the last one, so that a run's alignments, which all use one
  // score set, look it up once rather than under a lock every time.
  const AlnParams &ParamsFor(const AlignScores &Scores);

  Mx<unsigned char> m_TBBit;          // "TBBit", four decision bits a cell
  unsigned char **m_TBRows = nullptr;  // m_TBBit's row pointers
  float *m_MRow = nullptr;  // M scores of the current row, valid from [-1]
  float *m_DRow = nullptr;  // D scores of the current row, valid from [-1]
  unsigned m_RowCapacity = 0;  // largest LB the rows can take
  PathPool m_Paths;            // lends the paths of this workspace's calls

 private:
  float *m_MRowBlock = nullptr;
  float *m_DRowBlock = nullptr;
  int16_t *m_SimdBlock = nullptr;
  unsigned m_SimdBlockEntries = 0;
  uint8_t *m_DiagBlock = nullptr;
  size_t m_DiagBlockBytes = 0;
  const AlnParams *m_Params = nullptr;  // of m_ParamsScores
  AlignScores m_ParamsScores;
};

// Aligns A with B with the scores given, through the selected kernel, using
// only WS for its storage. On return PD holds the path; the caller gives it
// back with PD.Free().
void AlignGlobal(AlignWorkspace &WS, const AlignScores &Scores,
                 const SeqInfo &A, const SeqInfo &B, PathData &PD);

// The workspace behind the two-argument AlignGlobal and every call that
// names none; created at first use and kept until the process ends.
AlignWorkspace &DefaultAlignWorkspace();
