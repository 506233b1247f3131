// Evaluation of one candidate chimera: build it from two parents at a shared
// word, give it an abundance and a label, screen it for repeated segments,
// align it against its species, and accept it when it meets the windows.
#pragma once

#include <vector>

#include "sim/labels.h"
#include "sim/word_index.h"

class SeqDB;

// A chimera as built: label in a buffer with room for its "/N=..." suffix,
// letters without a terminator. Owned by the caller; Release frees both.
struct ChimeraRecord {
  char *Label = nullptr;
  char *Seq = nullptr;
  unsigned L = 0;
  void Release();
};

// True when the candidate may join the community (the caller decides with
// Top). False when the attempt failed or the candidate was accepted. Ends
// the process when the accept limit is reached.
bool TryChimera(unsigned Chix, const SeqDB &InDB, const std::vector<float> &InAbs,
                float ChAbFactor, const WordInfo &P1, const WordInfo &P2,
                ChimeraRecord &Rec, float &ChAb, float &Top);

// Abundance of a new chimera: --mivra_chab when set, else
// noise x ((A1 x A2) x ChAbFactor) in single precision; the noise takes two
// draws when --mivra_abnoisepct is set.
float ChimeraAbundance(float A1, float A2, float ChAbFactor);

// Joins neighbouring segments that continue one species, in one pairwise
// pass.
std::vector<Seg> MergeSegs(const std::vector<Seg> &Segs);

// True when a segment's letters occur in the sequence of another species of
// the same chimera.
bool HasRepeatedSegment(const std::vector<Seg> &Merged);

// Identity of A and B over an alignment path of 'M', 'D' and 'I', in [0, 1].
double PathIdentity(const char *A, const char *B, const char *Path);
