// Scores of the global aligner: the nucleotide substitution matrix, built
// once from --match and --mismatch, and the parameter set that bundles it
// with twelve gap scores (open and extension, for a gap in either sequence,
// inside the alignment or at its left or right end). Gap scores are stored
// as negative numbers that are added to the alignment score.
#pragma once

class MxBase;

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

  // The parameters of the aligner: nucleotide matrix, -10/-1 inside gaps,
  // -0.5 per position for end gaps.
  void Init(bool IsNucleo);
  void Clear();
  void SetPenalties(float **Mx, float Open, float Ext);
  void SetPenalties(float **Mx, float Open, float Ext, float TermOpen,
                    float TermExt);
  void UseNucSubstMx();
  bool GetNucleo() const;
  bool Is2() const;
  bool Is4() const;
  const char *GetType() const;  // "2", "4" or "12"
  void LogMe() const;
};

// The aligner's parameter set: AlnParams::Init(true) with the options of
// the run, made at the first call (the nucleotide matrix with it) and only
// read afterwards, so concurrent alignments may share it.
const AlnParams &GetAlignerParams();

// Builds the nucleotide substitution matrix on the first call; later calls
// return at once whatever their values. Safe to call from several threads:
// one builds, the others wait for it.
void SetNucSubstMx(float Match, float Mismatch);

// Row pointers of the nucleotide matrix, indexed by the two letter bytes;
// null until it is built. The cells are never written after the build.
float **GetNucSubstMx();

// The matrix store behind GetNucSubstMx ("NUCMX"), for inspection.
const MxBase &GetNucSubstMxStore();
