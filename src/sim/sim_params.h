// What a simulation run is told: every setting of the run as plain values,
// filled once by the command from its options and passed down. Nothing in
// this module reads the command line. The defaults are those of the
// options, so that a test can change only what it is about.
#pragma once

#include <climits>
#include <string>

#include "align/alnparams.h"
#include "seq/sfasta.h"

// The words two parents share at a breakpoint (--k, --flank).
struct WordIndexParams {
  unsigned WordLength = 10;  // k; at most kMaxWordLength
  unsigned Flank = 10;       // letters at each end no word may cover
};

// Word codes must fit 4^k in 32 bits.
constexpr unsigned kMaxWordLength = 15;
// Noise above 100% would make abundances negative.
constexpr unsigned kMaxNoisePct = 100;

// Where a chimera is accepted rather than joining the community, and when
// the accepts end the run (--mivra_minm, --mivra_maxm, --mivra_divlo,
// --mivra_divhi, --mivra_acc).
struct AcceptWindow {
  unsigned MinSegments = 0;
  unsigned MaxSegments = UINT_MAX;
  double IdentityLow = 0.0;   // top identity at least this percent
  double IdentityHigh = 0.0;  // and below this one (0 to 0 accepts nothing)
  unsigned AcceptLimit = UINT_MAX;
  // The limit was given: accepts then count as progress of a stuck
  // iteration, and the look-ahead sizes its window by them.
  bool AcceptLimitGiven = false;
};

// A chimera's abundance (--mivra_abfactor, --mivra_chab,
// --mivra_abnoisepct) and the species' initial ones (--mivra_expab).
struct AbundanceParams {
  double Factor = double(1e-8f);  // of the last iteration; doubles back
  double FixedChimera = 0.0;      // when not 0, every chimera's abundance
  unsigned NoisePct = 0;          // at most kMaxNoisePct
  unsigned ExpectedAbundance = 0;  // when not 0, species get N, N/2, ...
};

struct SimParams {
  std::string InputPath;   // --input, the species
  std::string OutputPath;  // --output; empty: not written
  std::string AccOutPath;  // --accout; empty: not written
  FastaReadOptions SpeciesRead;  // --minlen, --maxlen, --trunclabels
  unsigned RandSeed = 0;
  unsigned Iterations = 10;
  unsigned ChimerasPerIteration = 256;
  WordIndexParams Words;
  AbundanceParams Abundance;
  AcceptWindow Accept;
  AlignScores Scores;  // --match, --mismatch
  // --threads: 0 is one per available core (RunThreadCount).
  unsigned Threads = 0;
};
