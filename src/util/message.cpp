#include "util/message.h"

#include <cstdio>
#include <ctime>

#include "util/progress.h"

namespace {

// One preallocated buffer per thread, so that reporting a failure never
// needs a large allocation before the final copy and threads that report at
// once never write over each other's text.
struct MessageBuffer {
  char text[kMaxMessageChars + 1];
};
thread_local MessageBuffer t_MessageBuffer;

}  // namespace

std::string FormatMessageV(const char *fmt, va_list args) {
  char *text = t_MessageBuffer.text;
  vsnprintf(text, sizeof(t_MessageBuffer.text), fmt, args);
  text[kMaxMessageChars] = 0;
  return std::string(text);
}

std::string LocalDateLine() {
  time_t now = NowSecs();
  struct tm local_time;
  localtime_r(&now, &local_time);
  char line[64];
  asctime_r(&local_time, line);
  return std::string(line);
}
