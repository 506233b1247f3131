// The one-line progress display on standard error, silenced by --quiet.
#pragma once

#include <ctime>

#include "util/log.h"

// Whether the display is silenced (--quiet): one switch for the process, set
// by the command once the options are read; off by default.
void SetProgressQuiet(bool Quiet);

void Progress(const char *fmt, ...) MIVRA_PRINTF(1, 2);
// Step i of N of a long task, at most one display per clock second.
void ProgressStep(unsigned i, unsigned N, const char *fmt, ...)
    MIVRA_PRINTF(3, 4);

// Seconds since the epoch, as read by the progress throttle and the
// elapsed-time figures. Tests replace it to drive the clock.
using ClockFunc = time_t (*)();
void SetClockForTest(ClockFunc clock);  // null restores the wall clock
time_t NowSecs();
// Seconds elapsed since process start.
unsigned ElapsedSecs();
// The wall-clock second at process start (taken during static
// initialisation), so tests can place their clock relative to it.
time_t GetStartSecs();

// Test seam: forget the progress line state (column, previous line length,
// running sequence), as at process start.
void ResetProgressForTest();
