// The simulation iterations: each copies the community and adds the run's
// chimeras per iteration, made at words shared by two of its members.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/committed_chimera.h"

class SeqDB;
class AlignWorkspace;
class ScoringPool;
struct AcceptWindow;
struct CommitTarget;
struct RunState;
enum class CandidateOutcome;

// How the simulation ended: after its last iteration, or early when the
// accept limit (--mivra_acc) was reached.
enum class RunEnd { kCompleted, kAcceptLimit };

// Scoring ahead on worker threads, and what the run has committed so far
// (it sizes the look-ahead window).
struct LookAhead {
  ScoringPool *Pool = nullptr;
  uint64_t Committed = 0;  // attempts committed
  uint64_t Joined = 0;
  uint64_t Accepted = 0;
};

// What the iterations carry from one to the next.
struct IterationRun {
  RunState *State = nullptr;  // the run's parameters, species and counters
  unsigned Threads = 1;    // scoring threads (RunThreadCount)
  unsigned Chix = 0;       // number of the next chimera to join
  uint64_t Attempts = 0;   // attempts so far, the serial of the next one
  AlignWorkspace *WS = nullptr;
  const ChimeraSink *Sink = nullptr;  // may be null
  LookAhead *Ahead = nullptr;  // null: every attempt on the calling thread
};

// A community: its records and their abundances, index for index.
struct CommunityPair {
  SeqDB *DB = nullptr;
  std::vector<float> *Abs = nullptr;
};

struct IterationsResult {
  RunEnd End = RunEnd::kCompleted;
  // The output of the last iteration that ran to its end (the species when
  // none did); no finished community when the accept limit ended the run.
  const SeqDB *FinalDB = nullptr;
  const std::vector<float> *FinalAbs = nullptr;
};

// Runs the run's iterations: the first reads the species table
// (State.Species, SpeciesAbs), which is never written, and each writes one
// of the two work pairs, alternately, which the next one reads. Every
// committed candidate is handed to Sink when it is given and not empty.
IterationsResult RunIterations(RunState &State,
                               const std::vector<float> &SpeciesAbs,
                               CommunityPair Work0, CommunityPair Work1,
                               const ChimeraSink *Sink = nullptr);

// One iteration: copies In to Out, then adds the chimeras. Returns early,
// mid-iteration, when the accept limit is reached.
RunEnd DoIter(unsigned Iter, float ChAbFactor, IterationRun &Run,
              const SeqDB &InDB, const std::vector<float> &InAbs, SeqDB &OutDB,
              std::vector<float> &OutAbs);

// What a committed attempt means for the iteration, the same for the serial
// loop and the look-ahead one: a join completes one chimera, the accept
// limit ends the run, anything else asks for another attempt. Dies when
// FailedAttempts (attempts in a row that brought no chimera and, with an
// accept limit given, no accept) reaches its bound.
enum class AttemptStep { kAgain, kJoined, kAcceptLimit };
AttemptStep AfterAttempt(const AcceptWindow &Accept, CandidateOutcome Outcome,
                         unsigned Iter, unsigned &FailedAttempts);

// The iteration's chimeras with candidates scored ahead on Run.Ahead's pool;
// the same commits, draws and ending as the serial loop.
RunEnd MakeChimerasAhead(unsigned Iter, float ChAbFactor, IterationRun &Run,
                         CommitTarget &Target);
