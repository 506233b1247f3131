// Memory that reports its own failure, and measurement of the process size.
#pragma once

// Never returns null: failure ends the run with "Out of memory" messages.
void *mymalloc(unsigned bytes);
// Null is ignored.
void myfree(void *p);

// Current process size in bytes (from /proc/<pid>/statm); raises the peak.
// 1,000,000 when the statistics cannot be read.
double GetMemUseBytes();
// Largest value GetMemUseBytes has returned so far (0 when none).
double GetPeakMemUseBytes();

// Test seam: read the process statistics from `path` instead of
// /proc/<pid>/statm (null restores the real file), e.g. a missing file to
// see the 1,000,000-byte fallback.
void SetMemStatsPathForTest(const char *path);
