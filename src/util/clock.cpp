#include <ctime>

#include "util/progress.h"

namespace {

time_t WallClock() { return time(nullptr); }

struct ClockState {
  ClockFunc clock = WallClock;
};
ClockState g_Clock;

// Function-local so that it is valid whichever translation unit asks first.
time_t StartSecsStorage() {
  static const time_t start_secs = time(nullptr);
  return start_secs;
}

// Forces the start time to be taken during static initialisation, so that
// elapsed times include everything from process start on.
[[maybe_unused]] const time_t g_StartTaken = StartSecsStorage();

}  // namespace

void SetClockForTest(ClockFunc clock) {
  g_Clock.clock = (clock == nullptr) ? WallClock : clock;
}

time_t NowSecs() { return g_Clock.clock(); }

time_t GetStartSecs() { return StartSecsStorage(); }

unsigned ElapsedSecs() { return unsigned(NowSecs() - StartSecsStorage()); }
