/*
 * Ends the process on fatal errors, command-line errors and failed asserts, or, while a FatalTrap
 * lives on this thread, turns Die into a thrown DeferredFatal that ReportDeferredFatal can report
 * later. A fatal report writes the argument list, elapsed time and message to standard error and
 * the log, then leaves through ExitProcess. ExitProcess runs the failure cleanup for a nonzero
 * status, then the exit handler, then exit. The dying flag makes any second report exit at once.
 */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/format.h"
#include "util/files.h"
#include "util/log.h"
#include "util/message.h"
#include "util/options.h"
#include "util/progress.h"

namespace {

struct FatalState {
  // Once a fatal report has started, any further one (say from a failing
  // write inside the report) ends the process at once.
  bool dying = false;
  // Called with the status just before exit; if it returns, exit still runs.
  ExitHandler exit_handler = nullptr;
  // Runs only for a nonzero status.
  FailureCleanup failure_cleanup = nullptr;
  // Runs at the start of the first untrapped report, before anything is written.
  FatalPrelude prelude = nullptr;
};
FatalState g_Fatal;

// Nesting depth of FatalTrap objects on this thread.
thread_local unsigned t_TrapDepth = 0;

// Writes `text` to standard error and to the log.
void ToStderrAndLog(const char *text) {
  fputs(text, stderr);
  Log("%s", text);
}

}  // namespace

void SetExitHandler(ExitHandler handler) { g_Fatal.exit_handler = handler; }

void SetFailureCleanup(FailureCleanup cleanup) {
  g_Fatal.failure_cleanup = cleanup;
}

void ExitProcess(int status) {
  if (status != 0 && g_Fatal.failure_cleanup != nullptr)
    g_Fatal.failure_cleanup();
  if (g_Fatal.exit_handler != nullptr) g_Fatal.exit_handler(status);
  exit(status);
}

FatalTrap::FatalTrap() { ++t_TrapDepth; }
FatalTrap::~FatalTrap() { --t_TrapDepth; }
bool FatalTrapActive() { return t_TrapDepth > 0; }

void SetFatalPrelude(FatalPrelude prelude) { g_Fatal.prelude = prelude; }

void ReportDeferredFatal(const DeferredFatal &Fatal) {
  if (!Fatal.StderrPrefix.empty()) fputs(Fatal.StderrPrefix.c_str(), stderr);
  Die("%s", Fatal.Message.c_str());
}

void ResetFatalStateForTest() { g_Fatal.dying = false; }

bool FatalReportStarted() { return g_Fatal.dying; }

void Die(const char *fmt, ...) {
  // Trapped: only the message is formatted and thrown. No prelude runs, the dying flag stays clear
  // and nothing is written.
  if (t_TrapDepth > 0) {
    va_list args;
    va_start(args, fmt);
    DeferredFatal Fatal;
    Fatal.Message = FormatMessageV(fmt, args);
    va_end(args);
    throw Fatal;
  }
  // Still goes through ExitProcess, so the cleanup and the exit handler run.
  if (g_Fatal.dying) ExitProcess(1);
  // Set before the prelude runs, so a Die from inside the prelude exits at once.
  g_Fatal.dying = true;
  if (g_Fatal.prelude != nullptr) g_Fatal.prelude();
  FILE *log_stream = GetLogStream();
  // Unbuffered, so each line of the report reaches the log as it is written.
  if (log_stream != nullptr) setvbuf(log_stream, nullptr, _IONBF, 0);

  va_list args;
  va_start(args, fmt);
  std::string message = FormatMessageV(fmt, args);
  va_end(args);

  Log("\n");
  Log("%s", LocalDateLine().c_str());
  const std::vector<std::string> &words = GetArgList();
  for (size_t i = 0; i < words.size(); ++i) {
    fprintf(stderr, i == 0 ? "%s" : " %s", words[i].c_str());
    Log(i == 0 ? "%s" : " %s", words[i].c_str());
  }
  ToStderrAndLog("\n");
  Log("Elapsed time: %s\n", SecsToStr(double(ElapsedSecs())));
  fprintf(stderr, "\n---Fatal error---\n%s\n", message.c_str());
  Log("\n---Fatal error---\n%s\n", message.c_str());
  ExitProcess(1);
}

void CmdLineError(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string message = FormatMessageV(fmt, args);
  va_end(args);
  fprintf(stderr, "\n");
  fprintf(stderr, "Invalid command line\n");
  fprintf(stderr, "%s\n", message.c_str());
  fprintf(stderr, "For list of command-line options use --help.\n");
  fprintf(stderr, "\n");
  ExitProcess(1);
}

void AssertFailed(const char *module, const char *expr, unsigned line) {
  Die("%s(%u) assert failed: %s", module, line, expr);
}
