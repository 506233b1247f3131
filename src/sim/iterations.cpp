#include "sim/iterations.h"

#include <cmath>
#include <string>

#include "align/align_workspace.h"
#include "seq/seqdb.h"
#include "sim/candidate.h"
#include "sim/provenance.h"
#include "sim/sim_state.h"
#include "sim/word_index.h"
#include "util/log.h"
#include "util/options.h"
#include "util/progress.h"

namespace {

// Attempts in a row that may fail before the run is declared stuck (for
// example a community of identical sequences, where every candidate repeats
// a segment).
constexpr unsigned kMaxFailedAttempts = 10000;

const char kTraceHeader[] =
    "Iter   Chix       P1       P2   Pos1   Pos2  ChLen       Ab1         Ab2"
    "        ChAb        Word  Label\n";
const char kTraceRule[] =
    "----  -----  -------  -------  -----  -----  -----  ----------  ----------"
    "  ----------  ----------  -----\n";

// Repeats attempts until a candidate joins the community, or the accept
// limit ends the run.
RunEnd MakeOneChimera(unsigned Iter, float ChAbFactor, IterationRun &Run,
                      CommitTarget &Target) {
  unsigned FailedAttempts = 0;
  for (;;) {
    const CandidateOutcome Outcome =
        RunAttempt(Run.Attempts++, ChAbFactor, *Run.WS, Target);
    if (Outcome == CandidateOutcome::kJoined) return RunEnd::kCompleted;
    if (Outcome == CandidateOutcome::kAcceptLimit) return RunEnd::kAcceptLimit;
    if (Outcome == CandidateOutcome::kAccepted && optgiven_mivra_acc) {
      // Progress towards the accept limit: not stuck.
      FailedAttempts = 0;
      continue;
    }
    ++FailedAttempts;
    if (FailedAttempts == kMaxFailedAttempts)
      Die("No chimera joined the community in %u attempts (iteration %u)",
          kMaxFailedAttempts, Iter);
  }
}

void LogRejects() {
  Log("\n");
  Log("Same seg rejects %u\n", g_SameSegRejectCount);
  const unsigned Other = g_WordMismatchCount + g_SecondParentRejectCount +
                         g_AbundanceRejectCount;
  if (Other != 0)
    Log("Other rejects %u (word mismatch %u, second parent %u, abundance %u)\n",
        Other, g_WordMismatchCount, g_SecondParentRejectCount,
        g_AbundanceRejectCount);
  // Only runs that meet the case show the line.
  if (g_EmptySegmentRejectCount != 0)
    Log("Empty segment rejects %u\n", g_EmptySegmentRejectCount);
  Log("\n");
}

}  // namespace

RunEnd DoIter(unsigned Iter, float ChAbFactor, IterationRun &Run,
              const SeqDB &InDB, const std::vector<float> &InAbs, SeqDB &OutDB,
              std::vector<float> &OutAbs) {
  BuildWordIndex(InDB, InAbs, OutDB, OutAbs);
  SetPickableWeights();
  Log("\n");
  Log("ChAbFactor %.3g\n", double(ChAbFactor));
  Log("%s", kTraceHeader);
  Log("%s", kTraceRule);
  CommitTarget Target;
  Target.Iter = Iter;
  Target.Chix = &Run.Chix;
  Target.InDB = &InDB;
  Target.InAbs = &InAbs;
  Target.OutDB = &OutDB;
  Target.OutAbs = &OutAbs;
  Target.Sink = Run.Sink;
  for (unsigned n = 0; n < opt_mivra_nperiter; ++n)
    if (MakeOneChimera(Iter, ChAbFactor, Run, Target) == RunEnd::kAcceptLimit)
      return RunEnd::kAcceptLimit;
  return RunEnd::kCompleted;
}

IterationsResult RunIterations(SeqDB &SpeciesDB, std::vector<float> &SpeciesAbs,
                               SeqDB &WorkDB, std::vector<float> &WorkAbs,
                               const ChimeraSink *Sink) {
  IterationsResult Result;
  const unsigned Iters = opt_mivra_iters;
  if (Iters == 0) return Result;
  AlignWorkspace WS;
  IterationRun Run;
  Run.WS = &WS;
  Run.Sink = Sink;
  float ChAbFactor =
      float(pow(2.0, double(Iters - 1u)) * opt_mivra_abfactor);
  SeqDB *InDB = &SpeciesDB, *OutDB = &WorkDB;
  std::vector<float> *InAbs = &SpeciesAbs, *OutAbs = &WorkAbs;
  for (unsigned Iter = 0;;) {
    ProgressStep(Iter, Iters, "Iter %u, %u accepts", Iter, g_AcceptCount);
    OutDB->Init(true);
    OutAbs->clear();
    if (DoIter(Iter, ChAbFactor, Run, *InDB, *InAbs, *OutDB, *OutAbs) ==
        RunEnd::kAcceptLimit) {
      Result.End = RunEnd::kAcceptLimit;
      break;
    }
    LogRejects();
    ++Iter;
    if (Iter == Iters) break;
    for (unsigned i = 0; i < OutDB->GetSeqCount(); ++i) {
      unsigned SegCount = 0;
      ValidateChimera(OutDB->GetLabel(i), OutDB->GetSeq(i),
                      OutDB->GetSeqLength(i), SegCount, SpeciesDB);
    }
    ChAbFactor = ChAbFactor * 0.5f;
    std::swap(InDB, OutDB);
    std::swap(InAbs, OutAbs);
  }
  Result.ResultInWork = OutDB == &WorkDB;
  return Result;
}
