#include "app/core_params.h"

#include "align/mx.h"
#include "util/log.h"
#include "util/options.h"
#include "util/progress.h"

namespace {

constexpr unsigned kDefaultWordLength = 10;
// A top identity is a percentage.
constexpr double kMaxIdentityPct = 100.0;

// A window that no chimera can meet makes a run that accepts nothing and
// says nothing; worth one warning when the user set that window. (The
// default identity window, 0 to 0, is empty by design: such a run only
// grows a community.)
void WarnIfAcceptWindowEmpty() {
  // A chimera has at least one segment.
  const bool NoSegmentCount =
      (optgiven_mivra_minm || optgiven_mivra_maxm) &&
      (opt_mivra_minm > opt_mivra_maxm || opt_mivra_maxm == 0);
  // Accepted: divlo <= top < divhi, top in 0..100 (a NaN bound fails too).
  const bool NoIdentity = (optgiven_mivra_divlo || optgiven_mivra_divhi) &&
                          (!(opt_mivra_divlo < opt_mivra_divhi) ||
                           opt_mivra_divlo > kMaxIdentityPct ||
                           !(opt_mivra_divhi > 0.0));
  if (!NoSegmentCount && !NoIdentity) return;
  Warning("No chimera can be accepted with --mivra_minm %u --mivra_maxm %u "
          "--mivra_divlo %g --mivra_divhi %g: accepted chimeras have minm to "
          "maxm segments and a top identity of at least divlo and below "
          "divhi percent",
          opt_mivra_minm, opt_mivra_maxm, opt_mivra_divlo, opt_mivra_divhi);
}

}  // namespace

void ApplyProcessSettings() {
  SetProgressQuiet(opt_quiet);
  SetMxGrowthLog(opt_logmemgrows);
}

AlignScores AlignScoresFromOptions() {
  AlignScores Scores;
  Scores.Match = float(opt_match);
  Scores.Mismatch = float(opt_mismatch);
  return Scores;
}

void CheckSimulationOptions() {
  if (opt_input.empty()) Die("Missing --input");
  if (opt_output.empty() && opt_accout.empty())
    Die("Must specify --output and/or --accout");
  if (opt_k > kMaxWordLength) Die("--k must be at most %u", kMaxWordLength);
  if (opt_mivra_abnoisepct > kMaxNoisePct)
    Die("--mivra_abnoisepct must be at most %u", kMaxNoisePct);
  WarnIfAcceptWindowEmpty();
}

SimParams SimParamsFromOptions() {
  SetKIfNotGiven(kDefaultWordLength);
  SimParams P;
  P.InputPath = opt_input;
  P.OutputPath = opt_output;
  P.AccOutPath = opt_accout;
  P.SpeciesRead.MinLength = opt_minlen;
  P.SpeciesRead.MaxLength = opt_maxlen;
  P.SpeciesRead.TruncLabels = opt_trunclabels;
  P.RandSeed = opt_randseed;
  P.Iterations = opt_mivra_iters;
  P.ChimerasPerIteration = opt_mivra_nperiter;
  P.Words.WordLength = opt_k;
  P.Words.Flank = opt_flank;
  P.Abundance.Factor = opt_mivra_abfactor;
  P.Abundance.FixedChimera = opt_mivra_chab;
  P.Abundance.NoisePct = opt_mivra_abnoisepct;
  P.Abundance.ExpectedAbundance = opt_mivra_expab;
  P.Accept.MinSegments = opt_mivra_minm;
  P.Accept.MaxSegments = opt_mivra_maxm;
  P.Accept.IdentityLow = opt_mivra_divlo;
  P.Accept.IdentityHigh = opt_mivra_divhi;
  P.Accept.AcceptLimit = opt_mivra_acc;
  P.Accept.AcceptLimitGiven = optgiven_mivra_acc;
  P.Scores = AlignScoresFromOptions();
  P.Threads = opt_threads;
  return P;
}
