// Scores of the global aligner: the nucleotide substitution matrix of a
// match and a mismatch score, and the parameter set that bundles it with
// twelve gap scores (open and extension, for a gap in either sequence,
// inside the alignment or at its left or right end). Gap scores are stored
// as negative numbers that are added to the alignment score.
#pragma once

#include "util/option_defaults.h"

class MxBase;

// The two scores of the nucleotide substitution matrix, as the caller gives
// them; nothing here reads the command line. The defaults are those of
// --match and --mismatch.
struct AlignScores {
  // A nucleotide against the same one.
  float Match = float(option_default::match);
  // Against another nucleotide.
  float Mismatch = float(option_default::mismatch);

  bool operator==(const AlignScores &Other) const {
    return Match == Other.Match && Mismatch == Other.Mismatch;
  }
  bool operator!=(const AlignScores &Other) const { return !(*this == Other); }
};

struct AlnParams {
  float **SubstMx = nullptr;  // [letter of A][letter of B]; not owned
  bool Nucleo = false;
  bool NucleoSet = false;
  float OpenA = 1000.0f;   // gap in A inside the alignment, first position
  float OpenB = 1000.0f;   // gap in B inside the alignment, first position
  float ExtA = 1000.0f;    // gap in A inside, each further position
  float ExtB = 1000.0f;
  float LOpenA = 1000.0f;  // gap in A before A's first letter
  float LOpenB = 1000.0f;
  float ROpenA = 1000.0f;  // gap in A after A's last letter
  float ROpenB = 1000.0f;
  float LExtA = 1000.0f;
  float LExtB = 1000.0f;
  float RExtA = 1000.0f;
  float RExtB = 1000.0f;

  // The parameters of the aligner: the nucleotide matrix of Scores, -10/-1
  // inside gaps, -0.5 per position for end gaps.
  void Init(bool IsNucleo, const AlignScores &Scores);
  void Clear();
  void SetPenalties(float **Mx, float Open, float Ext);
  void SetPenalties(float **Mx, float Open, float Ext, float TermOpen,
                    float TermExt);
  void UseNucSubstMx(const AlignScores &Scores);
  bool GetNucleo() const;
  bool Is2() const;
  bool Is4() const;
  const char *GetType() const;  // "2", "4" or "12"
  void LogMe() const;
};

// The aligner's parameter set for Scores: AlnParams::Init(true, Scores).
// Each score set's parameters (and matrix) are made at the first request for
// that set and kept until the process ends, only read afterwards, so that
// concurrent alignments may share them and several score sets may be used
// in one process. Dies, at that first request, when Match is not positive
// or Mismatch not negative. Safe to call from several threads.
const AlnParams &GetAlignerParams(const AlignScores &Scores);

// Row pointers of the nucleotide matrix of Scores, indexed by the two letter
// bytes; built at the first request for Scores (with the same checks) and
// never written afterwards.
float **GetNucSubstMx(const AlignScores &Scores);

// The matrix store behind GetNucSubstMx(Scores) ("NUCMX"), for inspection.
const MxBase &GetNucSubstMxStore(const AlignScores &Scores);
