#include "io/output_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "util/files.h"
#include "util/log.h"

namespace io {

namespace {

constexpr const char *kStagingSuffix = ".tmp";
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// One staging file or made folder. A signal handler walks the list while
// the run goes on, so an entry is complete before it is linked in, holds
// plain C strings, and is never freed: the handler may be reading it.
struct Staged {
  char *staging = nullptr;  // the staging file, or the folder made
  char *final_name = nullptr;  // null for a folder
  std::atomic<bool> listed{true};  // still to commit or remove
  bool finished = false;  // its writer completed it (under g_Lock)
  Staged *next = nullptr;
};

// What a stop signal finds: the run going on, its outputs being committed
// (the signal waits for that), or another signal already removing them.
enum RunState : int { kRunning, kCommitting, kStopping };

struct Outputs {
  std::mutex lock;  // for everything but what the handler reads
  std::atomic<Staged *> head{nullptr};  // the newest first
  std::atomic<int> state{kRunning};
  std::atomic<int> deferred_signal{0};
  bool held = false;
};
Outputs g_Outputs;

static_assert(std::atomic<Staged *>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the stop signal handler reads these atomics");

char *CopyText(const std::string &text) {
  char *copy = static_cast<char *>(malloc(text.size() + 1));
  if (copy == nullptr) Die("Out of memory naming the staging file of %s",
                           text.c_str());
  memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void Link(Staged *entry) {
  SetFailureCleanup(DiscardOutputs);
  entry->next = g_Outputs.head.load();
  g_Outputs.head.store(entry);
}

// Async-signal-safe: unlink and rmdir only, over entries already linked.
// Files first, so that the folders are empty when their turn comes; the
// newest folder first, so that a folder goes before the one that holds it.
void RemoveListed() {
  Staged *head = g_Outputs.head.load();
  for (Staged *e = head; e != nullptr; e = e->next)
    if (e->final_name != nullptr && e->listed.exchange(false))
      unlink(e->staging);
  for (Staged *e = head; e != nullptr; e = e->next)
    if (e->final_name == nullptr && e->listed.exchange(false))
      rmdir(e->staging);
}

[[noreturn]] void WaitToBeEnded() {
  for (;;) pause();
}

void StopOnSignal(int signal_number) {
  int expected = kRunning;
  if (!g_Outputs.state.compare_exchange_strong(expected, kStopping)) {
    // The outputs are complete and going into place: the commit ends the
    // process once it is done. A second signal while another removes the
    // outputs waits for that one to end the process.
    if (expected == kCommitting) {
      g_Outputs.deferred_signal.store(signal_number);
      return;
    }
    WaitToBeEnded();
  }
  RemoveListed();
  // The handler was reset to the default on entry (SA_RESETHAND), and the
  // signal is not blocked in it (SA_NODEFER): this ends the process.
  raise(signal_number);
  WaitToBeEnded();
}

void RemoveOnStopSignals() {
  for (int signal_number : kStopSignals) {
    struct sigaction previous = {};
    sigaction(signal_number, nullptr, &previous);
    // A run started under nohup keeps ignoring the hangup.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = StopOnSignal;
    sigfillset(&action.sa_mask);
    sigdelset(&action.sa_mask, signal_number);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(signal_number, &action, nullptr);
  }
}

// Entries in the order they were staged.
std::vector<Staged *> InStagingOrder() {
  std::vector<Staged *> entries;
  for (Staged *e = g_Outputs.head.load(); e != nullptr; e = e->next)
    entries.push_back(e);
  return std::vector<Staged *>(entries.rbegin(), entries.rend());
}

Staged *FindListed(const std::string &staging_name) {
  for (Staged *e = g_Outputs.head.load(); e != nullptr; e = e->next)
    if (e->final_name != nullptr && e->listed.load() &&
        staging_name == e->staging)
      return e;
  return nullptr;
}

}  // namespace

void HoldOutputsUntilCommit() {
  std::lock_guard<std::mutex> guard(g_Outputs.lock);
  g_Outputs.held = true;
  RemoveOnStopSignals();
}

std::string StageOutput(const std::string &file_name) {
  struct stat st;
  // lstat: a symbolic link (such as /dev/stdout) is written through, never
  // replaced.
  if (lstat(file_name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return file_name;
  const std::string staging = file_name + kStagingSuffix;
  Staged *entry = new Staged;
  entry->staging = CopyText(staging);
  entry->final_name = CopyText(file_name);
  std::lock_guard<std::mutex> guard(g_Outputs.lock);
  Link(entry);
  return staging;
}

void FinishOutput(const std::string &staging_name) {
  std::lock_guard<std::mutex> guard(g_Outputs.lock);
  Staged *entry = FindListed(staging_name);
  if (entry == nullptr) return;  // written in place
  entry->finished = true;
  if (g_Outputs.held) return;
  RenameStdioFile(entry->staging, entry->final_name);
  entry->listed.store(false);
}

void CommitOutputs() {
  std::unique_lock<std::mutex> guard(g_Outputs.lock);
  int expected = kRunning;
  if (!g_Outputs.state.compare_exchange_strong(expected, kCommitting))
    WaitToBeEnded();  // a stop signal is removing the outputs
  const std::vector<Staged *> entries = InStagingOrder();
  for (Staged *e : entries)
    if (e->final_name != nullptr && e->listed.load() && !e->finished)
      Die("%s was not completed before the run ended", e->final_name);
  for (Staged *e : entries) {
    if (!e->listed.load()) continue;
    if (e->final_name != nullptr) RenameStdioFile(e->staging, e->final_name);
    e->listed.store(false);
  }
  g_Outputs.state.store(kRunning);
  guard.unlock();
  const int deferred = g_Outputs.deferred_signal.exchange(0);
  if (deferred != 0) raise(deferred);
}

void DiscardOutputs() {
  // No lock: the fatal path may come from inside a locked step (a rename
  // that failed), and removing is safe against the handler's own removal.
  RemoveListed();
}

int MakeOutputFolder(const std::string &folder) {
  namespace fs = std::filesystem;
  struct stat st;
  std::vector<fs::path> missing;  // deepest first
  for (fs::path part = fs::path(folder).lexically_normal();
       !part.empty() && stat(part.c_str(), &st) != 0;
       part = part.parent_path()) {
    missing.push_back(part);
    if (part == part.parent_path()) break;
  }
  for (size_t i = missing.size(); i-- > 0;) {
    // Linked before it exists, so that a signal in between cannot leave it.
    Staged *entry = new Staged;
    entry->staging = CopyText(missing[i].string());
    {
      std::lock_guard<std::mutex> guard(g_Outputs.lock);
      Link(entry);
    }
    if (mkdir(missing[i].c_str(), 0777) != 0) {
      const int error = errno;
      entry->listed.store(false);
      if (error == EEXIST && stat(missing[i].c_str(), &st) == 0 &&
          S_ISDIR(st.st_mode))
        continue;  // made by someone else meanwhile: not ours to remove
      return error;
    }
  }
  return 0;
}

}  // namespace io
