// Everything one global alignment writes (decision bytes, score rows, the
// vector kernels' plan, path storage) lives in a workspace owned by the
// caller, so that several alignments can run at once, one per workspace.
#pragma once

#include "align/path.h"
#include "seq/seqinfo.h"

class AlignWorkspace {
 public:
  AlignWorkspace();
  ~AlignWorkspace();
  AlignWorkspace(const AlignWorkspace &) = delete;
  AlignWorkspace &operator=(const AlignWorkspace &) = delete;
};

// Aligns A with B through the selected kernel using only WS for its
// storage. On return PD holds the path; the caller gives it back with
// PD.Free().
void AlignGlobal(AlignWorkspace &WS, const SeqInfo &A, const SeqInfo &B,
                 PathData &PD);

// The workspace behind the two-argument AlignGlobal.
AlignWorkspace &DefaultAlignWorkspace();
