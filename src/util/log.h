// The program's single channel for diagnostics: the log file, fatal errors,
// assertions, warnings and command-line errors. Errors are never returned:
// every failure ends the process here with status 1.
#pragma once

#include <cstdio>
#include <string>

#define MIVRA_PRINTF(fmt_index, first_arg) \
  __attribute__((format(printf, fmt_index, first_arg)))

// Writes to the log file (when one is open) and flushes it. No newline added.
void Log(const char *fmt, ...) MIVRA_PRINTF(1, 2);

// Fatal error: command line and message to stderr, a fuller block to the log,
// exit status 1.
[[noreturn]] void Die(const char *fmt, ...) MIVRA_PRINTF(1, 2);

// "\nWARNING: %s\n" to stderr and the log; the run goes on.
void Warning(const char *fmt, ...) MIVRA_PRINTF(1, 2);

// Report of a bad command line on stderr, exit status 1.
[[noreturn]] void CmdLineError(const char *fmt, ...) MIVRA_PRINTF(1, 2);

// Dies with "%s(%u) assert failed: %s" (module, line, condition text).
[[noreturn]] void AssertFailed(const char *module, const char *expr,
                               unsigned line);

// Assertions name the source module they belong to, not the file: every .cpp
// that uses asserta() declares
//   static constexpr const char *kAssertModule = "<module>";
// Inline code in headers names its module explicitly with asserta_module().
#define asserta_module(module, e) \
  ((e) ? (void)0 : AssertFailed((module), #e, __LINE__))
#define asserta(e) asserta_module(kAssertModule, e)

// End-of-run block: "Finished", elapsed time, peak memory.
void LogFinished();

// The log stream is owned here; the option parser opens the file and hands
// it over. Null means no log. The name is for the report when a write fails.
void SetLogStream(FILE *f, const std::string &file_name = std::string());
FILE *GetLogStream();

// Every exit of the process (fatal or not) goes through ExitProcess, so that
// a test harness can replace it (for example with a handler that throws).
// A handler that returns falls through to exit().
using ExitHandler = void (*)(int status);
void SetExitHandler(ExitHandler handler);
[[noreturn]] void ExitProcess(int status);
// Runs on every exit with a status other than 0, before the exit handler:
// the output layer removes what a failed run had begun to write. Null
// clears it.
using FailureCleanup = void (*)();
void SetFailureCleanup(FailureCleanup cleanup);

// Fatal errors of work done ahead of its turn. Threads that compute results
// ahead of the main thread (and the main thread while it draws ahead) must
// not report a fatal error when they meet it: the run has to die exactly
// where it would have died in order, after everything before it is written.
// While a FatalTrap lives on a thread, Die and AssertFailed on that thread
// throw a DeferredFatal carrying the message instead; the main thread
// reports it later with ReportDeferredFatal, byte for byte as Die would have.
struct DeferredFatal {
  std::string StderrPrefix;  // written to stderr before the report
  std::string Message;
};
class FatalTrap {
 public:
  FatalTrap();
  ~FatalTrap();
  FatalTrap(const FatalTrap &) = delete;
  FatalTrap &operator=(const FatalTrap &) = delete;
};
bool FatalTrapActive();
[[noreturn]] void ReportDeferredFatal(const DeferredFatal &Fatal);

// Runs first in every fatal report that is not trapped, before anything is
// written: the owner of worker threads stops them there, so that the exit
// never runs under them. Null clears it.
using FatalPrelude = void (*)();
void SetFatalPrelude(FatalPrelude prelude);

// Test seam: forget that a fatal error has started (the "dying" flag), so a
// harness that caught one fatal exit can run the next case.
void ResetFatalStateForTest();

// True once a fatal report has started (it is being written).
bool FatalReportStarted();
