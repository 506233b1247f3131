#include "sim/run.h"

#include <vector>

#include "seq/seqdb.h"
#include "sim/community.h"
#include "sim/sim_state.h"
#include "util/files.h"
#include "util/log.h"
#include "util/options.h"
#include "util/progress.h"
#include "util/random.h"

namespace {

// Word codes must fit 4^k in 32 bits.
constexpr unsigned kMaxWordLength = 15;
constexpr unsigned kDefaultWordLength = 10;
// Noise above 100% would make abundances negative.
constexpr unsigned kMaxNoisePct = 100;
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

void CheckOptions() {
  if (opt_input.empty()) Die("Missing --input");
  if (opt_output.empty() && opt_accout.empty())
    Die("Must specify --output and/or --accout");
  if (opt_k > kMaxWordLength) Die("--k must be at most %u", kMaxWordLength);
  if (opt_mivra_abnoisepct > kMaxNoisePct)
    Die("--mivra_abnoisepct must be at most %u", kMaxNoisePct);
  WarnIfAcceptWindowEmpty();
}

// Both output files are closed here, on either ending, rather than left to
// process exit, so a write error on them is reported instead of lost.
void CloseOutputs() {
  CloseStdioFile(g_fOut);
  g_fOut = nullptr;
  CloseStdioFile(g_fAccOut);
  g_fAccOut = nullptr;
}

}  // namespace

RunEnd RunSimulation(const RunHooks &Hooks) {
  CheckOptions();
  g_fOut = opt_output.empty() ? nullptr : CreateStdioFile(opt_output);
  g_fAccOut = opt_accout.empty() ? nullptr : CreateStdioFile(opt_accout);
  SetKIfNotGiven(kDefaultWordLength);
  SeedRandom(opt_randseed);

  SeqDB SpeciesDB;
  LoadSpecies(SpeciesDB);
  std::vector<float> SpeciesAbs;
  SetInitialAbundances(SpeciesDB, SpeciesAbs);
  g_SpeciesCount = SpeciesDB.GetSeqCount();
  g_IsParent.assign(g_SpeciesCount, false);

  SeqDB WorkDB;
  std::vector<float> WorkAbs;
  const IterationsResult Result = RunIterations(
      SpeciesDB, SpeciesAbs, WorkDB, WorkAbs,
      Hooks.OnChimera ? &Hooks.OnChimera : nullptr);
  RunFinish Finish;
  Finish.End = Result.End;
  Finish.SpeciesCount = g_SpeciesCount;
  if (Result.End == RunEnd::kAcceptLimit) {
    // The --output file stays empty: the community is unfinished.
    Progress("\n");
    Progress("%u accepts\n", g_AcceptCount);
  } else {
    Finish.FinalDB = Result.ResultInWork ? &WorkDB : &SpeciesDB;
    Finish.FinalAbs = Result.ResultInWork ? &WorkAbs : &SpeciesAbs;
    WriteFinalOutput(*Finish.FinalDB, *Finish.FinalAbs);
  }
  for (const FinishingStep &Step : Hooks.FinishingSteps) Step(Finish);
  CloseOutputs();
  g_ptrSpeciesDB = nullptr;
  return Result.End;
}

void RunDriver() {
  RunHooks Hooks;
  RunSimulation(Hooks);
}
