#include "sim/scoring_pool.h"

#include "align/align_workspace.h"
#include "seq/seqdb.h"

namespace {

// The pool whose workers must stop before a fatal report of the main
// thread; only its owner thread stops it.
std::atomic<ScoringPool *> g_ActivePool{nullptr};
std::thread::id g_ActiveOwner;

void StopActivePool() {
  ScoringPool *Pool = g_ActivePool.load();
  if (Pool != nullptr && std::this_thread::get_id() == g_ActiveOwner)
    Pool->Stop();
}

}  // namespace

ScoringPool::ScoringPool(unsigned ThreadCount, const SeqDB &SpeciesDB,
                         const AlignScores &Scores)
    : m_ThreadCount(ThreadCount), m_SpeciesDB(SpeciesDB), m_Scores(Scores) {
  m_Owner = std::this_thread::get_id();
  m_PreviousActive = g_ActivePool.load();
  g_ActiveOwner = m_Owner;
  g_ActivePool.store(this);
  SetFatalPrelude(StopActivePool);
  for (unsigned i = 0; i < ThreadCount; ++i)
    m_Workspaces.push_back(std::make_unique<AlignWorkspace>());
  // The owner scores too while it waits for a commit (with the last
  // workspace), so N threads score with N - 1 workers and no core is shared
  // by more threads than it has.
  for (unsigned i = 0; i + 1 < ThreadCount; ++i)
    m_Threads.emplace_back(&ScoringPool::WorkerMain, this, i);
}

ScoringPool::~ScoringPool() {
  Stop();
  g_ActivePool.store(m_PreviousActive);
  if (m_PreviousActive == nullptr) SetFatalPrelude(nullptr);
}

void ScoringPool::Submit(std::vector<ScoringSlot *> Batch) {
  {
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Queue.push_back(std::move(Batch));
  }
  m_WorkReady.notify_one();
}

void ScoringPool::WaitDone(const ScoringSlot &Slot) {
  AlignWorkspace &WS = *m_Workspaces.back();
  std::unique_lock<std::mutex> Lock(m_Lock);
  while (!Slot.Done) {
    if (m_Queue.empty()) {
      m_SlotDone.wait(Lock);
      continue;
    }
    // Rather than idle, score the next queued batch (perhaps the one that
    // holds Slot).
    RunBatch(Lock, WS);
  }
}

void ScoringPool::Discard() {
  std::unique_lock<std::mutex> Lock(m_Lock);
  m_Queue.clear();
  m_Cancel.store(true);
  m_SlotDone.wait(Lock, [&] { return m_Busy == 0; });
  m_Cancel.store(false);
}

void ScoringPool::Stop() {
  if (m_Threads.empty()) return;
  {
    std::lock_guard<std::mutex> Guard(m_Lock);
    m_Stopping = true;
    m_Queue.clear();
    m_Cancel.store(true);
  }
  m_WorkReady.notify_all();
  for (std::thread &T : m_Threads) T.join();
  m_Threads.clear();
}

void ScoringPool::Score(ScoringSlot &Slot, AlignWorkspace &WS) {
  try {
    FatalTrap Trap;
    Slot.Scored =
        ScoreCandidate(Slot.Plan, *Slot.InDB, m_SpeciesDB, m_Scores, WS);
  } catch (const DeferredFatal &Fatal) {
    Slot.Failed = true;
    Slot.Fatal = Fatal;
  }
}

void ScoringPool::RunBatch(std::unique_lock<std::mutex> &Lock,
                           AlignWorkspace &WS) {
  std::vector<ScoringSlot *> Batch = std::move(m_Queue.front());
  m_Queue.pop_front();
  ++m_Busy;
  Lock.unlock();
  for (ScoringSlot *Slot : Batch) {
    if (m_Cancel.load()) break;
    Score(*Slot, WS);
    {
      std::lock_guard<std::mutex> Guard(m_Lock);
      Slot->Done = true;
    }
    m_SlotDone.notify_all();
  }
  Lock.lock();
  --m_Busy;
  if (m_Busy == 0) m_SlotDone.notify_all();
}

void ScoringPool::WorkerMain(unsigned Index) {
  AlignWorkspace &WS = *m_Workspaces[Index];
  std::unique_lock<std::mutex> Lock(m_Lock);
  for (;;) {
    m_WorkReady.wait(Lock, [&] { return m_Stopping || !m_Queue.empty(); });
    if (m_Stopping) return;
    RunBatch(Lock, WS);
  }
}
