#include "app/core_params.h"

#include "align/align.h"
#include "align/mx.h"
#include "util/log.h"
#include "util/options.h"
#include "util/progress.h"

namespace app {
namespace {

// A top identity is a percentage.
constexpr double kMaxIdentityPct = 100.0;

// A window that no chimera can meet makes a run that accepts nothing and
// says nothing; worth one warning when the user set that window. (The
// default identity window, 0 to 0, is empty by design: such a run only
// grows a community.)
void WarnIfAcceptWindowEmpty() {
  // A chimera has at least one segment.
  const bool no_segment_count =
      (optgiven_mivra_minm || optgiven_mivra_maxm) &&
      (opt_mivra_minm > opt_mivra_maxm || opt_mivra_maxm == 0);
  // Accepted: divlo <= top < divhi, top in 0..100 (a NaN bound fails too).
  const bool no_identity = (optgiven_mivra_divlo || optgiven_mivra_divhi) &&
                           (!(opt_mivra_divlo < opt_mivra_divhi) ||
                            opt_mivra_divlo > kMaxIdentityPct ||
                            !(opt_mivra_divhi > 0.0));
  if (!no_segment_count && !no_identity) return;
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
  // The aligner's kernel is chosen now, so that a kernel forced by name that
  // cannot run here ends the run before anything is read or written.
  GetSelectedViterbiKernel();
}

AlignScores AlignScoresFromOptions() {
  AlignScores scores;
  scores.Match = float(opt_match);
  scores.Mismatch = float(opt_mismatch);
  return scores;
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
  SimParams params;
  params.InputPath = opt_input;
  params.OutputPath = opt_output;
  params.AccOutPath = opt_accout;
  params.SpeciesRead.MinLength = opt_minlen;
  params.SpeciesRead.MaxLength = opt_maxlen;
  params.SpeciesRead.TruncLabels = opt_trunclabels;
  params.RandSeed = opt_randseed;
  params.Iterations = opt_mivra_iters;
  params.ChimerasPerIteration = opt_mivra_nperiter;
  params.Words.WordLength = opt_k;
  params.Words.Flank = opt_flank;
  params.Abundance.Factor = opt_mivra_abfactor;
  params.Abundance.FixedChimera = opt_mivra_chab;
  params.Abundance.NoisePct = opt_mivra_abnoisepct;
  params.Abundance.ExpectedAbundance = opt_mivra_expab;
  params.Accept.MinSegments = opt_mivra_minm;
  params.Accept.MaxSegments = opt_mivra_maxm;
  params.Accept.IdentityLow = opt_mivra_divlo;
  params.Accept.IdentityHigh = opt_mivra_divhi;
  params.Accept.AcceptLimit = opt_mivra_acc;
  params.Accept.AcceptLimitGiven = optgiven_mivra_acc;
  params.Scores = AlignScoresFromOptions();
  params.Threads = opt_threads;
  return params;
}

}  // namespace app
