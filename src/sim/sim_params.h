// What a simulation run is told: every setting of the run as plain values,
// filled once by the command from its options and passed down. Nothing in
// this module reads the command line. The defaults are the options' own,
// from the option table, so that a test can change only what it is about.
#pragma once

#include <string>

#include "align/alnparams.h"
#include "seq/sfasta.h"
#include "util/option_defaults.h"

// The words two parents share at a breakpoint (--k, --flank).
struct WordIndexParams {
  unsigned WordLength = option_default::k;  // at most kMaxWordLength
  // Letters at each end no word may cover.
  unsigned Flank = option_default::flank;
};

// Word codes must fit 4^k in 32 bits.
constexpr unsigned kMaxWordLength = 15;
// Noise above 100% would make abundances negative.
constexpr unsigned kMaxNoisePct = 100;

// Where a chimera is accepted rather than joining the community, and when
// the accepts end the run (--mivra_minm, --mivra_maxm, --mivra_divlo,
// --mivra_divhi, --mivra_acc).
struct AcceptWindow {
  unsigned MinSegments = option_default::mivra_minm;
  unsigned MaxSegments = option_default::mivra_maxm;
  // Top identity at least IdentityLow percent and below IdentityHigh (0 to
  // 0 accepts nothing).
  double IdentityLow = option_default::mivra_divlo;
  double IdentityHigh = option_default::mivra_divhi;
  unsigned AcceptLimit = option_default::mivra_acc;
  // The limit was given: accepts then count as progress of a stuck
  // iteration, and the look-ahead sizes its window by them.
  bool AcceptLimitGiven = false;
};

// A chimera's abundance (--mivra_abfactor, --mivra_chab,
// --mivra_abnoisepct) and the species' initial ones (--mivra_expab).
struct AbundanceParams {
  // Of the last iteration; it doubles going back.
  double Factor = option_default::mivra_abfactor;
  // When not 0, every chimera's abundance.
  double FixedChimera = option_default::mivra_chab;
  unsigned NoisePct = option_default::mivra_abnoisepct;  // at most kMaxNoisePct
  // When not 0, species get N, N/2, ...
  unsigned ExpectedAbundance = option_default::mivra_expab;
};

struct SimParams {
  std::string InputPath;   // --input, the species
  std::string OutputPath;  // --output; empty: not written
  std::string AccOutPath;  // --accout; empty: not written
  FastaReadOptions SpeciesRead;  // --minlen, --maxlen, --trunclabels
  unsigned RandSeed = option_default::randseed;
  unsigned Iterations = option_default::mivra_iters;
  unsigned ChimerasPerIteration = option_default::mivra_nperiter;
  WordIndexParams Words;
  AbundanceParams Abundance;
  AcceptWindow Accept;
  AlignScores Scores;  // --match, --mismatch
  // --threads: 0 is one per available core (RunThreadCount).
  unsigned Threads = option_default::threads;
};
