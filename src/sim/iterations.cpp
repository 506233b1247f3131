#include "sim/iterations.h"

#include <cmath>
#include <memory>
#include <string>

#include "align/align_workspace.h"
#include "seq/seqdb.h"
#include "sim/candidate.h"
#include "sim/provenance.h"
#include "sim/scoring_pool.h"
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

}  // namespace

AttemptStep AfterAttempt(CandidateOutcome Outcome, unsigned Iter,
                         unsigned &FailedAttempts) {
  if (Outcome == CandidateOutcome::kJoined) {
    FailedAttempts = 0;
    return AttemptStep::kJoined;
  }
  if (Outcome == CandidateOutcome::kAcceptLimit) return AttemptStep::kAcceptLimit;
  if (Outcome == CandidateOutcome::kAccepted && optgiven_mivra_acc) {
    // Progress towards the accept limit: not stuck.
    FailedAttempts = 0;
    return AttemptStep::kAgain;
  }
  ++FailedAttempts;
  if (FailedAttempts == kMaxFailedAttempts)
    Die("No chimera joined the community in %u attempts (iteration %u)",
        kMaxFailedAttempts, Iter);
  return AttemptStep::kAgain;
}

namespace {

// Repeats attempts until a candidate joins the community, or the accept
// limit ends the run.
RunEnd MakeOneChimera(unsigned Iter, float ChAbFactor, IterationRun &Run,
                      CommitTarget &Target) {
  unsigned FailedAttempts = 0;
  for (;;) {
    const CandidateOutcome Outcome =
        RunAttempt(Run.Attempts++, ChAbFactor, *Run.WS, Target);
    switch (AfterAttempt(Outcome, Iter, FailedAttempts)) {
      case AttemptStep::kJoined:
        return RunEnd::kCompleted;
      case AttemptStep::kAcceptLimit:
        return RunEnd::kAcceptLimit;
      case AttemptStep::kAgain:
        break;
    }
  }
}

void CopySeqDB(const SeqDB &From, SeqDB &To) {
  To.Init(From.GetIsNucleo());
  for (unsigned i = 0; i < From.GetSeqCount(); ++i)
    To.AddSeq(From.GetLabel(i), From.GetSeq(i), From.GetSeqLength(i));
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
  if (Run.Ahead != nullptr)
    return MakeChimerasAhead(Iter, ChAbFactor, Run, Target);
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
  const unsigned Threads = RunThreadCount();
  if (Iters == 0) return Result;
  AlignWorkspace WS;
  IterationRun Run;
  Run.WS = &WS;
  Run.Sink = Sink;
  // Worker threads score candidates ahead of their commit. They read the
  // species from a copy: SpeciesDB is refilled as an output in every other
  // iteration while candidates are scored.
  SeqDB SpeciesCopy;
  std::unique_ptr<ScoringPool> Pool;
  LookAhead Ahead;
  if (Threads > 1 && opt_mivra_nperiter > 0) {
    CopySeqDB(SpeciesDB, SpeciesCopy);
    Pool = std::make_unique<ScoringPool>(Threads, SpeciesCopy);
    Ahead.Pool = Pool.get();
    Run.Ahead = &Ahead;
  }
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
