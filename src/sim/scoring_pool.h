// Threads that score planned candidates ahead of their commit. The main
// thread plans attempts in order (every draw stays on it), hands the
// planned ones over in small batches, and commits them in order once they
// are scored; while it waits for a commit it scores queued batches itself,
// so a pool of N threads has N - 1 workers. Scoring only runs
// ScoreCandidate, which reads its arguments and nothing else, with an
// aligner workspace per thread and the run's species table, which no one
// changes while the run lasts; it never logs, counts or writes. A fatal
// error met while scoring is kept in the slot as data, for the main thread
// to report at that candidate's commit.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "align/alnparams.h"
#include "sim/candidate.h"
#include "util/log.h"

class SeqDB;
class AlignWorkspace;

// One candidate on its way through the pool.
struct ScoringSlot {
  CandidatePlan Plan;
  const SeqDB *InDB = nullptr;  // the iteration's input
  ScoredCandidate Scored;
  bool Failed = false;  // scoring met a fatal error: Fatal holds it
  DeferredFatal Fatal;
  bool Done = false;    // guarded by the pool's lock
};

class ScoringPool {
 public:
  // SpeciesDB must not change while the pool lives: the run's species table
  // is built before the iterations and only read afterwards. Candidates are
  // aligned with Scores.
  ScoringPool(unsigned ThreadCount, const SeqDB &SpeciesDB,
              const AlignScores &Scores);
  ~ScoringPool();
  ScoringPool(const ScoringPool &) = delete;
  ScoringPool &operator=(const ScoringPool &) = delete;

  unsigned GetThreadCount() const { return m_ThreadCount; }

  // Queues slots of consecutive attempts, to be scored by one worker in
  // order.
  void Submit(std::vector<ScoringSlot *> Batch);
  // Returns once Slot has been scored, scoring queued batches on this
  // thread meanwhile. Only the owner calls it.
  void WaitDone(const ScoringSlot &Slot);
  // Drops every queued batch and waits until no worker holds a slot: after
  // it the caller may free every slot it submitted.
  void Discard();
  // Ends the threads; the pool takes no more work. Called again, it does
  // nothing.
  void Stop();

 private:
  void WorkerMain(unsigned Index);
  // Takes the front batch off the queue (Lock held) and scores it with the
  // lock released; returns with Lock held again.
  void RunBatch(std::unique_lock<std::mutex> &Lock, AlignWorkspace &WS);
  void Score(ScoringSlot &Slot, AlignWorkspace &WS);

  const unsigned m_ThreadCount;
  const SeqDB &m_SpeciesDB;
  const AlignScores m_Scores;
  std::mutex m_Lock;
  std::condition_variable m_WorkReady;  // workers wait here for batches
  std::condition_variable m_SlotDone;   // the main thread waits here
  std::deque<std::vector<ScoringSlot *>> m_Queue;
  unsigned m_Busy = 0;         // threads holding a batch
  bool m_Stopping = false;
  std::atomic<bool> m_Cancel{false};  // stop at the next slot of a batch
  std::vector<std::unique_ptr<AlignWorkspace>> m_Workspaces;
  std::vector<std::thread> m_Threads;
  std::thread::id m_Owner;
  ScoringPool *m_PreviousActive = nullptr;
};
