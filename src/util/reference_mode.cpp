#include "util/reference_mode.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Undecided until the first question; then the answer. Atomic so that
// threads asking at once are safe: they all read the same environment.
enum ReferenceModeState : int { kUndecided = -1, kFastPaths = 0, kReference = 1 };
std::atomic<int> g_Mode{kUndecided};

}  // namespace

bool UseReferencePaths() {
  int mode = g_Mode.load(std::memory_order_relaxed);
  if (mode == kUndecided) {
    const char *value = getenv("MIVRA_REFERENCE");
    bool use_reference =
        value != nullptr && *value != 0 && strcmp(value, "0") != 0;
    mode = use_reference ? kReference : kFastPaths;
    int expected = kUndecided;
    // A test's override that came first wins.
    if (!g_Mode.compare_exchange_strong(expected, mode,
                                        std::memory_order_relaxed))
      mode = expected;
  }
  return mode == kReference;
}

void SetUseReferencePathsForTest(bool use_reference) {
  g_Mode.store(use_reference ? kReference : kFastPaths,
               std::memory_order_relaxed);
}
