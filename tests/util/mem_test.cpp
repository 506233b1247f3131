#include "util/mem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "support/test_files.h"

namespace {

// The process statistics come from files the tests write. Page counts are
// chosen above the peak seen so far (which may be huge under sanitizers).
class MemStats : public ::testing::Test {
 protected:
  void UseStats(const std::string &content) {
    std::string path = testing_support::MakeTempDir() + "/statm";
    testing_support::WriteFile(path, content);
    SetMemStatsPathForTest(path.c_str());
  }
  // A page count whose size is above the current peak.
  double PagesAbovePeak() const {
    return double(int64_t(GetPeakMemUseBytes() / page_size_) * 2 + 1000);
  }
  static std::string StatsLine(double pages) {
    return std::to_string(int64_t(pages)) + " 3 2 1 0 5 0\n";
  }
  void TearDown() override { SetMemStatsPathForTest(nullptr); }
  const double page_size_ = double(sysconf(_SC_PAGESIZE));
};

TEST_F(MemStats, SizeIsPagesTimesPageSizeAndRaisesThePeak) {
  double pages = PagesAbovePeak();
  UseStats(StatsLine(pages));
  EXPECT_EQ(GetMemUseBytes(), pages * page_size_);
  EXPECT_EQ(GetPeakMemUseBytes(), pages * page_size_);
  UseStats("25 3 2\n");
  EXPECT_EQ(GetMemUseBytes(), 25 * page_size_);
  EXPECT_EQ(GetPeakMemUseBytes(), pages * page_size_);
}

// Unreadable or empty statistics give 1,000,000 without touching the peak.
TEST_F(MemStats, FallbackDoesNotRaiseThePeak) {
  UseStats("1 0 0\n");
  double peak = GetPeakMemUseBytes();
  for (const char *content : {(const char *)"", (const char *)nullptr}) {
    if (content != nullptr)
      UseStats(content);
    else
      SetMemStatsPathForTest("/nonexistent/statm");
    EXPECT_EQ(GetMemUseBytes(), 1000000.0);
    EXPECT_EQ(GetPeakMemUseBytes(), peak);
  }
}

// Allocations measure the process only when they grow the requested total
// by more than 10,000,000 bytes at once.
TEST_F(MemStats, LargeAllocationsMeasureMemory) {
  myfree(mymalloc(1));  // the first allocation of a process always measures
  double peak = GetPeakMemUseBytes();
  double pages = PagesAbovePeak();
  UseStats(StatsLine(pages));
  void *small = mymalloc(1000);
  EXPECT_EQ(GetPeakMemUseBytes(), peak);
  void *large = mymalloc(10000001);
  EXPECT_EQ(GetPeakMemUseBytes(), pages * page_size_);
  memset(large, 1, 10000001);
  myfree(large);
  myfree(small);
  myfree(nullptr);
}

}  // namespace
