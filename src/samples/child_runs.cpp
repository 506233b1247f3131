/*
 * Runs copies of this program as child processes, spawned from /proc/self/exe with a bounded
 * number at once, and undoes them on every kind of exit. A process-wide Cleanup record under a
 * mutex holds the running pids and the work folder. Start adds pids, WaitAny removes them through
 * Forget, and MakeWorkFolder records the folder. CleanUpOnFatal, set as the fatal prelude, kills
 * and reaps the listed children and deletes the folder. The stop-signal handler only records the
 * signal; WaitAny checks it before each wait and then cleans up, discards outputs and re-raises
 * it.
 */
#include "samples/child_runs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "io/output_files.h"
#include "util/files.h"
#include "util/log.h"

// Passed to posix_spawn so children get the parent's environment.
extern char **environ;

static constexpr const char *kAssertModule = "child_runs";

namespace samples {

namespace {

// The program itself, whatever name or path it was started under.
constexpr const char *kSelf = "/proc/self/exe";
constexpr const char *kFatalMark = "---Fatal error---\n";
// mkdtemp replaces the six trailing X characters.
constexpr const char *kFolderPattern = "/mivra-samples-XXXXXX";

// What the fatal path must undo: the children running and the folder.
struct Cleanup {
  std::mutex lock;
  std::vector<pid_t> running;
  std::string folder;
};
Cleanup g_Cleanup;

// Swapping the list out under the lock lets kill and waitpid run unlocked, and a second call finds
// nothing. Every child gets SIGTERM before any is reaped, and waitpid is retried on EINTR so none
// is left a zombie.
void StopChildren() {
  std::vector<pid_t> running;
  {
    std::lock_guard<std::mutex> guard(g_Cleanup.lock);
    running.swap(g_Cleanup.running);
  }
  for (pid_t pid : running) kill(pid, SIGTERM);
  for (pid_t pid : running) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// The swap makes removal happen at most once. An unset folder is a no-op, and errors are ignored.
void RemoveFolderQuietly() {
  std::string folder;
  {
    std::lock_guard<std::mutex> guard(g_Cleanup.lock);
    folder.swap(g_Cleanup.folder);
  }
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(folder, error);
}

// Runs first in a fatal report of the parent.
void CleanUpOnFatal() {
  StopChildren();
  RemoveFolderQuietly();
}

// A stop asked of the parent while the samples run (Ctrl-C, a scheduler's
// SIGTERM) must stop the children and remove the folder too: the handler
// only notes the signal, which interrupts the wait, and the waiting loop
// cleans up and ends the process by the same signal.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];
volatile sig_atomic_t g_StopSignal = 0;

void NoteStopSignal(int signal_number) { g_StopSignal = signal_number; }

class StopSignalsHeard {
 public:
  // Installs the handler for all three signals and saves the previous actions; the destructor
  // restores them. They hold only while RunChildren's scope lasts.
  StopSignalsHeard() {
    struct sigaction action = {};
    action.sa_handler = NoteStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the wait must be interrupted
    for (size_t i = 0; i < kStopSignalCount; ++i)
      sigaction(kStopSignals[i], &action, &previous_[i]);
  }
  ~StopSignalsHeard() {
    for (size_t i = 0; i < kStopSignalCount; ++i)
      sigaction(kStopSignals[i], &previous_[i], nullptr);
  }
  StopSignalsHeard(const StopSignalsHeard &) = delete;
  StopSignalsHeard &operator=(const StopSignalsHeard &) = delete;

 private:
  struct sigaction previous_[kStopSignalCount];
};

// Resetting to SIG_DFL before raise ends the process by the same signal, so its own parent sees
// how it ended.
void EndIfStopped() {
  const int signal_number = g_StopSignal;
  if (signal_number == 0) return;
  CleanUpOnFatal();
  io::DiscardOutputs();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Removes the first match only. A pid StopChildren already swapped out is simply not found.
void Forget(pid_t pid) {
  std::lock_guard<std::mutex> guard(g_Cleanup.lock);
  auto &running = g_Cleanup.running;
  for (size_t i = 0; i < running.size(); ++i)
    if (running[i] == pid) {
      running.erase(running.begin() + long(i));
      return;
    }
}

// argv[0] is /proc/self/exe. The argument pointers come from job.args, which outlives the spawn.
// stdin is /dev/null; stdout and stderr go to truncated files with mode 0600.
pid_t Start(const ChildJob &job) {
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(kSelf));
  for (const std::string &arg : job.args) argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, job.stdout_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, job.stderr_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, kSelf, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0)
    Die("Cannot start a sample's run (%s): %s", kSelf, SystemReason(error).c_str());
  std::lock_guard<std::mutex> guard(g_Cleanup.lock);
  g_Cleanup.running.push_back(pid);
  return pid;
}

// Waits for any of this process's children; false when none is left.
bool WaitAny(pid_t &pid, ChildEnd &end) {
  int status = 0;
  for (;;) {
    // Checked before every waitpid, so a signal that interrupted the previous wait is acted on at
    // the next pass.
    EndIfStopped();
    pid = waitpid(-1, &status, 0);
    if (pid >= 0) break;
    if (errno == EINTR) continue;
    if (errno == ECHILD) return false;
    Die("Cannot wait for the samples' runs: %s", SystemReason(errno).c_str());
  }
  Forget(pid);
  end.started = true;
  end.exited = WIFEXITED(status);
  end.status = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return true;
}

}  // namespace

std::vector<ChildEnd> RunChildren(const std::vector<ChildJob> &jobs,
                                  unsigned parallel, size_t &failed,
                                  const std::function<void(size_t)> &on_end) {
  asserta(parallel >= 1);
  SetFatalPrelude(CleanUpOnFatal);
  const StopSignalsHeard heard;
  std::vector<ChildEnd> ends(jobs.size());
  std::vector<std::pair<pid_t, size_t>> running;  // pid, job
  // jobs.size() means no failure yet. New jobs start only while that holds.
  failed = jobs.size();
  size_t next = 0;
  while (next < jobs.size() || !running.empty()) {
    while (failed == jobs.size() && next < jobs.size() && running.size() < parallel) {
      running.emplace_back(Start(jobs[next]), next);
      ++next;
    }
    if (running.empty()) break;
    pid_t pid = 0;
    ChildEnd end;
    // This returns false once StopChildren has reaped every child, which ends the loop after a
    // failure.
    if (!WaitAny(pid, end)) break;
    size_t job = jobs.size();
    for (size_t i = 0; i < running.size(); ++i)
      if (running[i].first == pid) {
        job = running[i].second;
        running.erase(running.begin() + long(i));
        break;
      }
    // Children of this process that RunChildren did not start are ignored.
    if (job == jobs.size()) continue;  // not one of ours
    ends[job] = end;
    if (!end.Failed()) {
      if (on_end) on_end(job);
      continue;
    }
    // The first to fail is reported; the others are stopped unheard.
    if (failed == jobs.size()) failed = job;
    // The stopped children are reaped inside StopChildren, so their ends stay default-initialised
    // in the result.
    StopChildren();
  }
  return ends;
}

std::string MakeWorkFolder() {
  const char *tmp = getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. For example, /scratch gives
  // /scratch/mivra-samples-XXXXXX.
  std::string pattern = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
  pattern += kFolderPattern;
  // mkdtemp rewrites its argument in place, so it gets a mutable, NUL-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr)
    Die("Cannot create a private folder for the samples' runs (%s): %s",
        pattern.c_str(), SystemReason(errno).c_str());
  std::lock_guard<std::mutex> guard(g_Cleanup.lock);
  g_Cleanup.folder = name.data();
  SetFatalPrelude(CleanUpOnFatal);
  return g_Cleanup.folder;
}

void RemoveWorkFolder() {
  RemoveFolderQuietly();
  // After this, a fatal error neither stops children nor removes a folder, until a later call sets
  // the prelude again.
  SetFatalPrelude(nullptr);
}

std::string ChildMessage(const std::string &stderr_text) {
  // rfind takes the last mark, so the latest fatal report wins.
  const size_t mark = stderr_text.rfind(kFatalMark);
  std::string text;
  if (mark != std::string::npos) {
    text = stderr_text.substr(mark + strlen(kFatalMark));
  } else {
    // Without a mark, the last line that is not blank is taken. For "a\nb\n\n", end is at 'b' and
    // begin at the newline before it, giving "b". Text that is all blank gives "".
    size_t end = stderr_text.find_last_not_of("\n\r ");
    if (end == std::string::npos) return "";
    size_t begin = stderr_text.rfind('\n', end);
    text = stderr_text.substr(begin == std::string::npos ? 0 : begin + 1,
                              end + 1 - (begin == std::string::npos ? 0 : begin + 1));
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

}  // namespace samples
