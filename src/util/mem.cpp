#include "util/mem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/log.h"

namespace {

// Reported when the process statistics cannot be read.
constexpr double kFallbackMemUseBytes = 1000000.0;
// Allocations re-measure the process only after the requested total has
// grown this far past its previous high-water mark: measuring is a file read.
constexpr double kRemeasureStepBytes = 10000000.0;
// statm holds a few numbers on one line; the first is all we need.
constexpr int kStatmReadBytes = 63;

struct MemState {
  double total_requested = 0;
  double high_water = 0;
  bool measured_once = false;
  double peak = 0;
  long page_size = 0;
  std::string stats_path;
  std::string test_stats_path;
};
MemState g_Mem;

void InitStatsPath() {
  if (g_Mem.page_size != 0) return;
  g_Mem.page_size = sysconf(_SC_PAGESIZE);
  char path[64];
  snprintf(path, sizeof(path), "/proc/%d/statm", int(getpid()));
  g_Mem.stats_path = path;
}

}  // namespace

void SetMemStatsPathForTest(const char *path) {
  g_Mem.test_stats_path = (path == nullptr) ? "" : path;
}

double GetMemUseBytes() {
  InitStatsPath();
  const std::string &path =
      g_Mem.test_stats_path.empty() ? g_Mem.stats_path : g_Mem.test_stats_path;
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return kFallbackMemUseBytes;
  char text[kStatmReadBytes + 1];
  ssize_t bytes_read = read(fd, text, kStatmReadBytes);
  close(fd);
  if (bytes_read <= 0) return kFallbackMemUseBytes;
  text[bytes_read] = 0;
  double pages = strtod(text, nullptr);
  double bytes = double(g_Mem.page_size) * pages;
  if (bytes > g_Mem.peak) g_Mem.peak = bytes;
  return bytes;
}

double GetPeakMemUseBytes() { return g_Mem.peak; }

void *mymalloc(unsigned bytes) {
  if (!g_Mem.measured_once) {
    g_Mem.measured_once = true;
    GetMemUseBytes();
  }
  g_Mem.total_requested += bytes;
  if (g_Mem.total_requested > g_Mem.high_water) {
    if (g_Mem.total_requested > g_Mem.high_water + kRemeasureStepBytes)
      GetMemUseBytes();
    g_Mem.high_water = g_Mem.total_requested;
  }
  // A zero-byte request still gets a distinct block, never null.
  void *block = malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) {
    double mem_use = GetMemUseBytes();
    fprintf(stderr, "\nOut of memory mymalloc(%u), curr %.3g bytes", bytes,
            mem_use);
    Die("Out of memory, mymalloc(%u), curr %.3g bytes\n", bytes, mem_use);
  }
  return block;
}

void myfree(void *p) {
  if (p != nullptr) free(p);
}
