/*
 * Drives progress output from a hand-set clock. ControlledClock installs TestClock, which returns
 * g_TestNow. It also points memory statistics at a missing file, which gives the 1.0Mb fallback,
 * and its destructor restores both defaults with nullptr.
 */
#include "util_test_helpers.h"

#include "util/mem.h"
#include "util/options.h"
#include "util/progress.h"

namespace util_test {
namespace {

time_t g_TestNow = 0;
time_t TestClock() { return g_TestNow; }

const char *const kMissingStatsFile = "/nonexistent/mivra-statm";

}  // namespace

// Storing start plus offset makes the elapsed prefix show exactly `secs`.
void SetTestElapsedSecs(time_t secs) { g_TestNow = GetStartSecs() + secs; }

ControlledClock::ControlledClock(time_t elapsed_secs) {
  SetTestElapsedSecs(elapsed_secs);
  SetClockForTest(TestClock);
  SetMemStatsPathForTest(kMissingStatsFile);
}

ControlledClock::~ControlledClock() {
  SetClockForTest(nullptr);
  SetMemStatsPathForTest(nullptr);
}

std::string ControlledClock::DateLine() const {
  struct tm local_time;
  localtime_r(&g_TestNow, &local_time);
  char line[64];
  // asctime_r needs at least 26 bytes, so 64 is enough.
  asctime_r(&local_time, line);
  return line;
}

void ResetOptions() { ParseOptionsForTest({"mivra"}); }

}  // namespace util_test
