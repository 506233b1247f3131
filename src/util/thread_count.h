// How many threads a run uses: what --threads asks, within the cores this
// process may run on.
#pragma once

// The cores this process may run on.
unsigned AvailableCores();

// Number of threads for a run that asks for Requested (--threads): 0 means
// one per available core, and never more than the available cores (unless
// MIVRA_THREADS_UNCAPPED=1, for tests). 1 means the plain serial loop.
// OneThreadOnly keeps the run on one thread: the aligner's matrices logging
// their growth (--logmemgrows) log as they grow, and only the main thread
// may write the log. Dies when Requested is more than a run may use.
unsigned RunThreadCount(unsigned Requested, bool OneThreadOnly);
