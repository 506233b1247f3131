#include "util/log.h"

#include <cstdarg>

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
};
LogState g_Log;

}  // namespace

void SetLogStream(FILE *f) { g_Log.stream = f; }

FILE *GetLogStream() { return g_Log.stream; }

void Log(const char *fmt, ...) {
  if (g_Log.stream == nullptr || g_Log.in_log) return;
  g_Log.in_log = true;
  va_list args;
  va_start(args, fmt);
  vfprintf(g_Log.stream, fmt, args);
  va_end(args);
  // Flushed every time so the log is complete even if the process is killed.
  fflush(g_Log.stream);
  g_Log.in_log = false;
}

void Warning(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string message = FormatMessageV(fmt, args);
  va_end(args);
  fprintf(stderr, "\nWARNING: %s\n", message.c_str());
  Log("\nWARNING: %s\n", message.c_str());
  if (g_Log.stream != nullptr) fflush(g_Log.stream);
}

void LogFinished() {
  Log("\n");
  Log("Finished %s", LocalDateLine().c_str());
  Log("Elapsed time %s\n", SecsToHHMMSS(int(ElapsedSecs())));
  Log("Max memory %s\n", BytesToStr(GetPeakMemUseBytes()));
}
