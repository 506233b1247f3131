#include "util/thread_count.h"

#include <sched.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "util/log.h"

namespace {

// More threads than this is surely a typing error, and each costs a
// workspace.
constexpr unsigned kMaxThreads = 1024;

}  // namespace

unsigned AvailableCores() {
  // The cores this process may run on (a batch scheduler's CPU set), not
  // every core of the machine.
  cpu_set_t Set;
  if (sched_getaffinity(0, sizeof Set, &Set) == 0) {
    const int n = CPU_COUNT(&Set);
    if (n > 0) return unsigned(n);
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

unsigned RunThreadCount(unsigned Requested, bool OneThreadOnly) {
  if (Requested > kMaxThreads) Die("--threads must be at most %u", kMaxThreads);
  if (OneThreadOnly) return 1;
  const unsigned Cores = AvailableCores();
  unsigned N = Requested == 0 ? Cores : Requested;
  // Workers beyond the cores only take turns with the thread that draws and
  // commits, which then stalls them all. The tests lift the cap to run the
  // thread counts they ask for on any machine.
  const char *Uncapped = getenv("MIVRA_THREADS_UNCAPPED");
  if (N > Cores && !(Uncapped != nullptr && strcmp(Uncapped, "1") == 0)) N = Cores;
  return N;
}
