#include "util/progress.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "util/format.h"
#include "util/mem.h"
#include "util/message.h"

namespace {

// Once the throttle interval is this large it grows linearly, not by half.
constexpr unsigned kLinearGrowthAbove = 127;
constexpr unsigned kLinearGrowthStep = 64;

struct ProgressState {
  std::string description;
  unsigned index = 0;
  unsigned count = 0;
  // A display is considered only on every interval-th step.
  unsigned interval = 1;
  unsigned counter = 0;
  time_t last_display_secs = 0;
  // Characters written since the last "\n" or "\r".
  unsigned column = 0;
  // Length of the last line ended with "\r", so a shorter line that
  // overwrites it can blank out the rest.
  unsigned previous_line_length = 0;
};
ProgressState g_Progress;
bool g_Quiet = false;

void WriteCounted(const std::string &text) {
  fputs(text.c_str(), stderr);
  g_Progress.column += unsigned(text.size());
}

// Elapsed time and memory in use at the start of every progress line.
void WriteLinePrefix() {
  double mem_use = GetMemUseBytes();
  std::string prefix = SecsToHHMMSS(int(ElapsedSecs()));
  if (mem_use > 0) {
    char mem_text[16];
    snprintf(mem_text, sizeof(mem_text), "%5.5s", BytesToStr(mem_use));
    prefix += " ";
    prefix += mem_text;
  }
  prefix += " ";
  WriteCounted(prefix);
}

void EndLine(char line_end) {
  for (unsigned spaces = 0;
       g_Progress.column + spaces < g_Progress.previous_line_length; ++spaces)
    fputc(' ', stderr);
  g_Progress.previous_line_length = (line_end == '\n') ? 0 : g_Progress.column;
  g_Progress.column = 0;
  fputc(line_end, stderr);
}

// Decides whether non-final step gets displayed, adapting the interval so
// that the clock is read rarely and at most one display happens per second.
bool ThrottleAllowsDisplay() {
  ++g_Progress.counter;
  if (g_Progress.counter % g_Progress.interval != 0) return false;
  time_t now = NowSecs();
  if (now == g_Progress.last_display_secs) {
    if (g_Progress.interval > kLinearGrowthAbove)
      g_Progress.interval += kLinearGrowthStep;
    else
      g_Progress.interval = (g_Progress.interval * 3) / 2;
    return false;
  }
  time_t secs_passed = now - g_Progress.last_display_secs;
  if (secs_passed > 1) {
    g_Progress.interval = unsigned(g_Progress.interval / (8 * secs_passed));
    if (g_Progress.interval == 0) g_Progress.interval = 1;
  }
  g_Progress.last_display_secs = now;
  return true;
}

}  // namespace

void SetProgressQuiet(bool Quiet) { g_Quiet = Quiet; }

void ResetProgressForTest() { g_Progress = ProgressState(); }

void Progress(const char *fmt, ...) {
  if (g_Quiet) return;
  va_list args;
  va_start(args, fmt);
  std::string text = FormatMessageV(fmt, args);
  va_end(args);
  for (char c : text) {
    if (g_Progress.column == 0) WriteLinePrefix();
    if (c == '\n' || c == '\r') {
      EndLine(c);
    } else {
      fputc(c, stderr);
      ++g_Progress.column;
    }
  }
}

void ProgressStep(unsigned i, unsigned N, const char *fmt, ...) {
  if (g_Quiet) return;
  va_list args;
  if (i == 0) {
    va_start(args, fmt);
    g_Progress.description = FormatMessageV(fmt, args);
    va_end(args);
    g_Progress.index = 0;
    g_Progress.count = N;
    g_Progress.interval = 1;
    g_Progress.counter = 0;
    g_Progress.last_display_secs = 0;
    if (g_Progress.column != 0) Progress("\n");
  }
  if (i >= N) Die("ProgressStep(%u,%u)", i, N);

  bool is_final = (i + 1 == N);
  if (!is_final && !ThrottleAllowsDisplay()) return;

  g_Progress.index = i;
  if (i != 0) {
    va_start(args, fmt);
    g_Progress.description = FormatMessageV(fmt, args);
    va_end(args);
  }
  char percent[16];
  snprintf(percent, sizeof(percent), "%5.1f%%", double(i + 1) * 100.0 / N);
  std::string status = std::string(percent) + " " + g_Progress.description;
  Progress(" %s\r", status.c_str());
  if (is_final) {
    g_Progress.interval = 1;
    fputc('\n', stderr);
  }
}
