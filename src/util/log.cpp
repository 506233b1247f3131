#include "util/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include "util/format.h"
#include "util/mem.h"
#include "util/message.h"
#include "util/progress.h"

namespace {

struct LogState {
  FILE *stream = nullptr;
  // Set while Log writes, so a nested Log (say from a failing write path)
  // is dropped instead of recursing.
  bool in_log = false;
  // For the report when a write fails.
  std::string file_name;
};
LogState g_Log;

// A log that cannot be written (a full disk, /dev/full) loses the record of
// the run: that ends the run like any other output error. The stream is let
// go first, so the fatal report goes to stderr alone; a failure during a
// fatal report only drops the log, keeping the report's own message.
void CheckLogWritten(int write_result) {
  if (write_result >= 0 && fflush(g_Log.stream) == 0 && !ferror(g_Log.stream))
    return;
  const int error = errno;
  g_Log.stream = nullptr;
  g_Log.in_log = false;
  if (FatalReportStarted()) return;
  Die("Cannot write log file %s: %s", g_Log.file_name.c_str(), strerror(error));
}

}  // namespace

void SetLogStream(FILE *f, const std::string &file_name) {
  g_Log.stream = f;
  g_Log.file_name = file_name;
}

FILE *GetLogStream() { return g_Log.stream; }

void Log(const char *fmt, ...) {
  if (g_Log.stream == nullptr || g_Log.in_log) return;
  g_Log.in_log = true;
  va_list args;
  va_start(args, fmt);
  const int written = vfprintf(g_Log.stream, fmt, args);
  va_end(args);
  // Flushed every time so the log is complete even if the process is killed.
  CheckLogWritten(written);
  g_Log.in_log = false;
}

void Warning(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string message = FormatMessageV(fmt, args);
  va_end(args);
  fprintf(stderr, "\nWARNING: %s\n", message.c_str());
  Log("\nWARNING: %s\n", message.c_str());
}

void LogFinished() {
  Log("\n");
  Log("Finished %s", LocalDateLine().c_str());
  Log("Elapsed time %s\n", SecsToHHMMSS(int(ElapsedSecs())));
  Log("Max memory %s\n", BytesToStr(GetPeakMemUseBytes()));
}
