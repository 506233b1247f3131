#include "util/mem.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "util/log.h"

namespace {

// Reported when the process statistics cannot be read.
constexpr double kFallbackMemUseBytes = 1000000.0;
// Allocations re-measure the process only after the requested total has
// grown this far past its previous high-water mark: measuring is a file read.
constexpr uint64_t kRemeasureStepBytes = 10000000;
// statm holds a few numbers on one line; the first is all we need.
constexpr int kStatmReadBytes = 63;

// Allocations may come from several threads: the counters are atomic and
// only ever grow (relaxed order is enough, nothing else hangs on them).
struct MemCounters {
  std::atomic<uint64_t> total_requested{0};
  std::atomic<uint64_t> high_water{0};
  std::atomic<bool> measured_once{false};
  std::atomic<double> peak{0};
};
MemCounters g_Counters;

// Where the statistics are read: fixed for the process, found at first use.
struct StatsSource {
  long page_size = 0;
  std::string path;
};

const StatsSource &Source() {
  static const StatsSource source = [] {
    StatsSource s;
    s.page_size = sysconf(_SC_PAGESIZE);
    char path[64];
    snprintf(path, sizeof(path), "/proc/%d/statm", int(getpid()));
    s.path = path;
    return s;
  }();
  return source;
}

// The test seam's file, empty for the real one.
struct TestStatsPath {
  std::mutex lock;
  std::string path;
};
TestStatsPath &TestPath() {
  static TestStatsPath test_path;
  return test_path;
}

std::string StatsPath() {
  TestStatsPath &test = TestPath();
  std::lock_guard<std::mutex> guard(test.lock);
  return test.path.empty() ? Source().path : test.path;
}

void RaisePeak(double bytes) {
  double peak = g_Counters.peak.load(std::memory_order_relaxed);
  while (bytes > peak && !g_Counters.peak.compare_exchange_weak(
                             peak, bytes, std::memory_order_relaxed)) {
  }
}

}  // namespace

void SetMemStatsPathForTest(const char *path) {
  TestStatsPath &test = TestPath();
  std::lock_guard<std::mutex> guard(test.lock);
  test.path = (path == nullptr) ? "" : path;
}

double GetMemUseBytes() {
  int fd = open(StatsPath().c_str(), O_RDONLY);
  if (fd < 0) return kFallbackMemUseBytes;
  char text[kStatmReadBytes + 1];
  ssize_t bytes_read = read(fd, text, kStatmReadBytes);
  close(fd);
  if (bytes_read <= 0) return kFallbackMemUseBytes;
  text[bytes_read] = 0;
  double pages = strtod(text, nullptr);
  double bytes = double(Source().page_size) * pages;
  RaisePeak(bytes);
  return bytes;
}

double GetPeakMemUseBytes() {
  return g_Counters.peak.load(std::memory_order_relaxed);
}

void *mymalloc(unsigned bytes) {
  if (!g_Counters.measured_once.exchange(true, std::memory_order_relaxed))
    GetMemUseBytes();
  uint64_t total =
      g_Counters.total_requested.fetch_add(bytes, std::memory_order_relaxed) +
      bytes;
  uint64_t high_water = g_Counters.high_water.load(std::memory_order_relaxed);
  if (total > high_water) {
    if (total > high_water + kRemeasureStepBytes) GetMemUseBytes();
    // Raised to the largest total seen, whichever thread saw it.
    while (total > high_water &&
           !g_Counters.high_water.compare_exchange_weak(
               high_water, total, std::memory_order_relaxed)) {
    }
  }
  // A zero-byte request still gets a distinct block, never null.
  void *block = malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) {
    double mem_use = GetMemUseBytes();
    if (FatalTrapActive()) {
      // Reported later, in order, by the main thread: keep the stderr line.
      char prefix[128];
      snprintf(prefix, sizeof(prefix), "\nOut of memory mymalloc(%u), curr %.3g bytes",
               bytes, mem_use);
      DeferredFatal Fatal;
      Fatal.StderrPrefix = prefix;
      char message[128];
      snprintf(message, sizeof(message),
               "Out of memory, mymalloc(%u), curr %.3g bytes\n", bytes, mem_use);
      Fatal.Message = message;
      throw Fatal;
    }
    fprintf(stderr, "\nOut of memory mymalloc(%u), curr %.3g bytes", bytes,
            mem_use);
    Die("Out of memory, mymalloc(%u), curr %.3g bytes\n", bytes, mem_use);
  }
  return block;
}

void myfree(void *p) {
  if (p != nullptr) free(p);
}
