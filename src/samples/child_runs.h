// The samples' own runs, each a child process of this program started with
// an argument vector built here (never through a shell), run side by side up
// to a given number at once. Any way the parent ends, no child outlives it
// and the private folder their files live in is removed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace samples {

struct ChildJob {
  std::vector<std::string> args;  // without the program, which is this one
  std::string stdout_path;        // where its standard output goes
  std::string stderr_path;        // and its standard error
};

struct ChildEnd {
  bool started = false;
  bool exited = false;  // false: ended by a signal (or never started)
  int status = 0;       // exit status, or the signal number
  bool Failed() const { return !started || !exited || status != 0; }
};

// Runs the jobs in order, at most `parallel` at once, and waits for them.
// Once one fails no further job starts, the running ones are stopped
// (SIGTERM) and waited for, and its index is returned in `failed`
// (jobs.size() when all succeeded). `on_end` hears of each job that ends
// well, as it ends. Starting a process that cannot be started ends the run
// through Die, the other children stopped first.
std::vector<ChildEnd> RunChildren(const std::vector<ChildJob> &jobs,
                                  unsigned parallel, size_t &failed,
                                  const std::function<void(size_t)> &on_end);

// A new private folder (mode 0700) below $TMPDIR or /tmp, removed with
// everything in it by RemoveWorkFolder or, when the run dies, before it
// exits.
std::string MakeWorkFolder();
void RemoveWorkFolder();

// What a failed child said: the text after its "---Fatal error---" line, or
// else its last line of standard error that is not empty; "" when none.
std::string ChildMessage(const std::string &stderr_text);

}  // namespace samples
