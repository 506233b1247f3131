// The iteration's attempts with their scoring spread over worker threads.
//
// Within an iteration the inputs of every attempt are fixed (the word
// index, InDB, InAbs), and all of an attempt's draws come before its
// alignments; what an attempt's outcome changes (counters, the chimera
// number, the outputs, where the iteration stops) feeds no later plan or
// score. So attempts are planned ahead on this thread, in order, each
// remembering the generator state after its draws; workers score them; and
// they are committed strictly in attempt order. Where the iteration ends,
// the generator goes back to the state after the last committed attempt and
// the work planned past it is thrown away. A fatal error met while planning
// or scoring ahead is reported at that attempt's commit, after everything
// before it has been written, exactly as the serial loop would report it.
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "sim/candidate.h"
#include "sim/iterations.h"
#include "sim/scoring_pool.h"
#include "sim/sim_params.h"
#include "sim/sim_state.h"
#include "util/log.h"
#include "util/random.h"

namespace {

// The look-ahead window holds at most this many uncommitted attempts per
// scoring thread: enough that a thread rarely finds nothing queued while
// the oldest attempt is still being scored (on two threads, 16 was
// measurably faster than 4 or 8), few enough that memory and the work
// thrown away stay small.
constexpr unsigned kAheadPerThread = 16;
// A batch never holds more attempts than this.
constexpr unsigned kMaxBatch = 4;

struct Attempt {
  uint64_t Serial = 0;
  RandomState StateAfter;  // the generator after this attempt's draws
  bool PlanFailed = false;
  DeferredFatal PlanFatal;
  bool Scoring = false;  // handed to the pool
  ScoringSlot Slot;
};

// Attempts expected before the iteration ends, from the rates the run has
// seen so far (with one imagined success and failure each, so that a run
// that has seen nothing yet guesses even odds).
double ExpectedAttemptsLeft(const RunState &Run, const LookAhead &Ahead,
                            unsigned JoinsLeft) {
  const double Seen = double(Ahead.Committed) + 2.0;
  double Expected = JoinsLeft / ((double(Ahead.Joined) + 1.0) / Seen);
  const AcceptWindow &Accept = Run.Params->Accept;
  const unsigned Accepts = Run.Counters.AcceptCount;
  if (Accept.AcceptLimitGiven && Accepts < Accept.AcceptLimit) {
    const unsigned AcceptsLeft = Accept.AcceptLimit - Accepts;
    const double UntilLimit =
        AcceptsLeft / ((double(Ahead.Accepted) + 1.0) / Seen);
    if (UntilLimit < Expected) Expected = UntilLimit;
  }
  return Expected;
}

// How many uncommitted attempts to keep, and how many go in one batch:
// near the end of an iteration the window shrinks to what is likely still
// needed, so that little is scored only to be thrown away.
void SizeWindow(const RunState &Run, const LookAhead &Ahead,
                unsigned JoinsLeft, unsigned &Window, unsigned &Batch) {
  const unsigned Threads = Ahead.Pool->GetThreadCount();
  const unsigned MaxWindow = kAheadPerThread * Threads;
  const double Expected =
      std::ceil(ExpectedAttemptsLeft(Run, Ahead, JoinsLeft));
  Window = Expected >= double(MaxWindow) ? MaxWindow
                                         : (Expected < 1.0 ? 1u : unsigned(Expected));
  Batch = Window / (2 * Threads);
  if (Batch < 1) Batch = 1;
  if (Batch > kMaxBatch) Batch = kMaxBatch;
}

// Draws the next attempt on this thread. A fatal error in the plan is kept
// for the attempt's commit.
std::unique_ptr<Attempt> PlanNext(uint64_t Serial, float ChAbFactor,
                                  const CommitTarget &Target) {
  auto A = std::make_unique<Attempt>();
  A->Serial = Serial;
  try {
    FatalTrap Trap;
    A->Slot.Plan = PlanAttempt(Target.Run->Params->Abundance, *Target.InDB,
                               *Target.InAbs, ChAbFactor);
  } catch (const DeferredFatal &Fatal) {
    A->PlanFailed = true;
    A->PlanFatal = Fatal;
  }
  A->StateAfter = GetRandomState();
  A->Slot.InDB = Target.InDB;
  A->Scoring =
      !A->PlanFailed && A->Slot.Plan.Outcome == CandidateOutcome::kPlanned;
  return A;
}

// Commits the oldest attempt once it is scored; reports its fatal error
// when it has one.
CandidateOutcome CommitOldest(Attempt &A, LookAhead &Ahead,
                              CommitTarget &Target) {
  if (A.PlanFailed) ReportDeferredFatal(A.PlanFatal);
  if (A.Scoring) {
    Ahead.Pool->WaitDone(A.Slot);
    if (A.Slot.Failed) ReportDeferredFatal(A.Slot.Fatal);
  }
  const CandidateOutcome Outcome = CommitCandidate(
      A.Serial, A.Slot.Plan, A.Scoring ? &A.Slot.Scored : nullptr, Target);
  ++Ahead.Committed;
  if (Outcome == CandidateOutcome::kJoined) ++Ahead.Joined;
  if (Outcome == CandidateOutcome::kAccepted ||
      Outcome == CandidateOutcome::kAcceptLimit)
    ++Ahead.Accepted;
  return Outcome;
}

}  // namespace

RunEnd MakeChimerasAhead(unsigned Iter, float ChAbFactor, IterationRun &Run,
                         CommitTarget &Target) {
  LookAhead &Ahead = *Run.Ahead;
  std::deque<std::unique_ptr<Attempt>> Window;
  RandomState Committed = GetRandomState();
  uint64_t NextSerial = Run.Attempts;
  bool PlanningStopped = false;  // a plan failed: nothing is drawn after it
  unsigned Joined = 0, FailedAttempts = 0;
  RunEnd End = RunEnd::kCompleted;
  std::vector<ScoringSlot *> Batch;
  const RunState &State = *Target.Run;
  const unsigned PerIteration = State.Params->ChimerasPerIteration;
  while (Joined < PerIteration) {
    unsigned WindowSize = 0, BatchSize = 0;
    SizeWindow(State, Ahead, PerIteration - Joined, WindowSize, BatchSize);
    while (!PlanningStopped && Window.size() < WindowSize) {
      Window.push_back(PlanNext(NextSerial++, ChAbFactor, Target));
      Attempt &A = *Window.back();
      PlanningStopped = A.PlanFailed;
      if (!A.Scoring) continue;
      Batch.push_back(&A.Slot);
      if (Batch.size() < BatchSize) continue;
      Ahead.Pool->Submit(std::move(Batch));
      Batch.clear();
    }
    if (!Batch.empty()) Ahead.Pool->Submit(std::move(Batch));
    Batch.clear();

    Attempt &Oldest = *Window.front();
    const CandidateOutcome Outcome = CommitOldest(Oldest, Ahead, Target);
    Run.Attempts = Oldest.Serial + 1;
    Committed = Oldest.StateAfter;
    Window.pop_front();
    const AttemptStep Step =
        AfterAttempt(State.Params->Accept, Outcome, Iter, FailedAttempts);
    if (Step == AttemptStep::kJoined) ++Joined;
    if (Step == AttemptStep::kAcceptLimit) {
      End = RunEnd::kAcceptLimit;
      break;
    }
  }
  // Work planned past the end is dropped, and the generator rewound as if
  // it had never been drawn.
  Ahead.Pool->Discard();
  Window.clear();
  SetRandomState(Committed);
  return End;
}
