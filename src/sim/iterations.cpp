/*
 * Drives the simulation's iterations. RunIterations alternates two work communities, each
 * iteration reading the one the previous iteration wrote, and DoIter fills one of them with
 * chimeras. Attempts run either through MakeOneChimera or, when a scoring pool exists, through
 * MakeChimerasAhead. Both pass each outcome to AfterAttempt. The attempt serial and the chimera
 * number carry across iterations in IterationRun.
 */
#include "sim/iterations.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "align/align_workspace.h"
#include "align/mx.h"
#include "seq/seqdb.h"
#include "sim/candidate.h"
#include "sim/provenance.h"
#include "sim/scoring_pool.h"
#include "sim/sim_params.h"
#include "sim/sim_state.h"
#include "sim/word_index.h"
#include "util/log.h"
#include "util/progress.h"
#include "util/thread_count.h"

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

AttemptStep AfterAttempt(const AcceptWindow &Accept, CandidateOutcome Outcome,
                         unsigned Iter, unsigned &FailedAttempts) {
  if (Outcome == CandidateOutcome::kJoined) {
    FailedAttempts = 0;
    return AttemptStep::kJoined;
  }
  if (Outcome == CandidateOutcome::kAcceptLimit) return AttemptStep::kAcceptLimit;
  if (Outcome == CandidateOutcome::kAccepted && Accept.AcceptLimitGiven) {
    // Progress towards the accept limit: not stuck.
    FailedAttempts = 0;
    return AttemptStep::kAgain;
  }
  ++FailedAttempts;
  // The counter only rises by one per failure, so the run dies on the 10000th failure in a row.
  // Each join, and each accept when an accept limit is given, starts the count again from 0.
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
  const AcceptWindow &Accept = Run.State->Params->Accept;
  unsigned FailedAttempts = 0;
  for (;;) {
    // Post-increment hands this attempt its serial and moves the run's counter on, so serials run
    // from 0 across all iterations without repeats.
    const CandidateOutcome Outcome =
        RunAttempt(Run.Attempts++, ChAbFactor, *Run.WS, Target);
    switch (AfterAttempt(Accept, Outcome, Iter, FailedAttempts)) {
      case AttemptStep::kJoined:
        return RunEnd::kCompleted;
      case AttemptStep::kAcceptLimit:
        return RunEnd::kAcceptLimit;
      case AttemptStep::kAgain:
        break;
    }
  }
}

void LogRejects(const RunCounters &C) {
  Log("\n");
  Log("Same seg rejects %u\n", C.SameSegRejectCount);
  const unsigned Other = C.WordMismatchCount + C.SecondParentRejectCount +
                         C.AbundanceRejectCount;
  if (Other != 0)
    Log("Other rejects %u (word mismatch %u, second parent %u, abundance %u)\n",
        Other, C.WordMismatchCount, C.SecondParentRejectCount,
        C.AbundanceRejectCount);
  // Only runs that meet the case show the line.
  if (C.EmptySegmentRejectCount != 0)
    Log("Empty segment rejects %u\n", C.EmptySegmentRejectCount);
  Log("\n");
}

}  // namespace

RunEnd DoIter(unsigned Iter, float ChAbFactor, IterationRun &Run,
              const SeqDB &InDB, const std::vector<float> &InAbs, SeqDB &OutDB,
              std::vector<float> &OutAbs) {
  const SimParams &Params = *Run.State->Params;
  // The word index is rebuilt from this iteration's input each time, and the pickable weights are
  // set only after it, before the first attempt draws from them.
  BuildWordIndex(Params.Words, Run.Threads, InDB, InAbs, OutDB, OutAbs);
  SetPickableWeights();
  Log("\n");
  Log("ChAbFactor %.3g\n", double(ChAbFactor));
  Log("%s", kTraceHeader);
  Log("%s", kTraceRule);
  CommitTarget Target;
  Target.Run = Run.State;
  Target.Iter = Iter;
  Target.Chix = &Run.Chix;
  Target.InDB = &InDB;
  Target.InAbs = &InAbs;
  Target.OutDB = &OutDB;
  Target.OutAbs = &OutAbs;
  Target.Sink = Run.Sink;
  if (Run.Ahead != nullptr)
    return MakeChimerasAhead(Iter, ChAbFactor, Run, Target);
  for (unsigned n = 0; n < Params.ChimerasPerIteration; ++n)
    if (MakeOneChimera(Iter, ChAbFactor, Run, Target) == RunEnd::kAcceptLimit)
      return RunEnd::kAcceptLimit;
  return RunEnd::kCompleted;
}

IterationsResult RunIterations(RunState &State,
                               const std::vector<float> &SpeciesAbs,
                               CommunityPair Work0, CommunityPair Work1,
                               const ChimeraSink *Sink) {
  const SimParams &Params = *State.Params;
  const SeqDB &SpeciesDB = *State.Species;
  IterationsResult Result;
  Result.FinalDB = &SpeciesDB;
  Result.FinalAbs = &SpeciesAbs;
  const unsigned Iters = Params.Iterations;
  // Worked out before the zero-iteration return; with no iterations the result is the species
  // table itself, marked completed.
  const unsigned Threads = RunThreadCount(Params.Threads, MxGrowthLogged());
  if (Iters == 0) return Result;
  AlignWorkspace WS;
  IterationRun Run;
  Run.State = &State;
  Run.Threads = Threads;
  Run.WS = &WS;
  Run.Sink = Sink;
  // Worker threads score candidates ahead of their commit. They share the
  // run's species table: no iteration writes it.
  std::unique_ptr<ScoringPool> Pool;
  LookAhead Ahead;
  // A pool is made only with more than one thread and at least one chimera to make; otherwise
  // Run.Ahead stays null and every attempt runs on this thread.
  if (Threads > 1 && Params.ChimerasPerIteration > 0) {
    Pool = std::make_unique<ScoringPool>(Threads, SpeciesDB, Params.Scores);
    Ahead.Pool = Pool.get();
    Run.Ahead = &Ahead;
  }
  // Starts at 2^(Iters-1) times the factor and halves each iteration, so the last iteration uses
  // the factor itself: with 3 iterations and factor 0.5 it goes 2, 1, 0.5. Iters is above 0 here,
  // so Iters - 1 does not wrap.
  float ChAbFactor =
      float(pow(2.0, double(Iters - 1u)) * Params.Abundance.Factor);
  const SeqDB *InDB = &SpeciesDB;
  const std::vector<float> *InAbs = &SpeciesAbs;
  CommunityPair Out = Work0, Next = Work1;
  for (unsigned Iter = 0;;) {
    ProgressStep(Iter, Iters, "Iter %u, %u accepts", Iter,
                 State.Counters.AcceptCount);
    Out.DB->Init(true);
    Out.Abs->clear();
    if (DoIter(Iter, ChAbFactor, Run, *InDB, *InAbs, *Out.DB, *Out.Abs) ==
        RunEnd::kAcceptLimit) {
      // FinalDB is not moved to the half-written pair, so it still points at the last finished
      // community, which lives in the other pair.
      Result.End = RunEnd::kAcceptLimit;
      break;
    }
    Result.FinalDB = Out.DB;
    Result.FinalAbs = Out.Abs;
    LogRejects(State.Counters);
    ++Iter;
    // The last iteration's output is not validated; only a community that becomes the next input
    // is.
    if (Iter == Iters) break;
    for (unsigned i = 0; i < Out.DB->GetSeqCount(); ++i) {
      unsigned SegCount = 0;
      ValidateChimera(Out.DB->GetLabel(i), Out.DB->GetSeq(i),
                      Out.DB->GetSeqLength(i), SegCount, SpeciesDB);
    }
    ChAbFactor = ChAbFactor * 0.5f;
    InDB = Out.DB;
    InAbs = Out.Abs;
    // The pair just written becomes the input, and the pair from two iterations back becomes the
    // next one to be overwritten.
    std::swap(Out, Next);
  }
  return Result;
}
