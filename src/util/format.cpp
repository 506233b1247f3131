/*
 * Turns counts, byte sizes and seconds into short text. Each function has its own buffer in one
 * shared struct, so results of different functions can be held together. SecsToStr reuses
 * SecsToHHMMSS for ten seconds and more and copies that text into its own buffer.
 */
#include "util/format.h"

#include <cstdio>

namespace {

struct FormatBuffers {
  char count[32];
  char bytes[32];
  char hhmmss[16];
  char secs[16];
};
FormatBuffers g_Buffers;

}  // namespace

const char *CountToStr(unsigned n) {
  char *out = g_Buffers.count;
  const size_t size = sizeof(g_Buffers.count);
  // Cut-offs pick the unit and precision. For example, 12345 gives "12.3k", 2500000 gives "2.5M"
  // and 25000000 gives "25M".
  if (n < 10000u)
    snprintf(out, size, "%u", n);
  else if (n < 1000000u)
    snprintf(out, size, "%.1fk", n / 1e3);
  else if (n < 10000000u)
    snprintf(out, size, "%.1fM", n / 1e6);
  else if (n < 1000000000u)
    snprintf(out, size, "%.0fM", n / 1e6);
  else
    snprintf(out, size, "%.1fG", n / 1e9);
  return out;
}

const char *BytesToStr(double bytes) {
  char *out = g_Buffers.bytes;
  const size_t size = sizeof(g_Buffers.bytes);
  // Any size below 1e6 stays in kb, so 500 gives "0.5kb" and 2.5e6 gives "2.5Mb".
  if (bytes < 1e6)
    snprintf(out, size, "%.1fkb", bytes / 1e3);
  else if (bytes < 1e7)
    snprintf(out, size, "%.1fMb", bytes / 1e6);
  else if (bytes < 1e9)
    snprintf(out, size, "%.0fMb", bytes / 1e6);
  else if (bytes < 1e10)
    snprintf(out, size, "%.1fGb", bytes / 1e9);
  else if (bytes < 1e11)
    snprintf(out, size, "%.0fGb", bytes / 1e9);
  else
    snprintf(out, size, "%.3gb", bytes);
  return out;
}

const char *SecsToHHMMSS(int secs) {
  int hours = secs / 3600;
  int minutes = (secs % 3600) / 60;
  int seconds = secs % 60;
  char *out = g_Buffers.hhmmss;
  // Hours appear only when non-zero: 3725 gives "01:02:05", while 125 gives "02:05".
  if (hours != 0)
    snprintf(out, sizeof(g_Buffers.hhmmss), "%02d:%02d:%02d", hours, minutes,
             seconds);
  else
    snprintf(out, sizeof(g_Buffers.hhmmss), "%02d:%02d", minutes, seconds);
  return out;
}

const char *SecsToStr(double secs) {
  char *out = g_Buffers.secs;
  const size_t size = sizeof(g_Buffers.secs);
  // From 10 seconds up, fractions are dropped. 0.0005 gives "0.50ms".
  if (secs >= 10.0)
    snprintf(out, size, "%s", SecsToHHMMSS(int(secs)));
  else if (secs < 1e-6)
    snprintf(out, size, "%.2gs", secs);
  else if (secs < 1e-3)
    snprintf(out, size, "%.2fms", secs * 1e3);
  else
    snprintf(out, size, "%.3fs", secs);
  return out;
}
