#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "support/test_files.h"
#include "util/mem.h"

namespace {

class MemStats : public ::testing::Test {
 protected:
  void UseStats(const std::string &content) {
    std::string path = testing_support::MakeTempDir() + "/statm";
    testing_support::WriteFile(path, content);
    SetMemStatsPathForTest(path.c_str());
  }
  void TearDown() override { SetMemStatsPathForTest(nullptr); }
  const double page_size_ = double(sysconf(_SC_PAGESIZE));
};

TEST_F(MemStats, SizeIsPagesTimesPageSizeAndRaisesThePeak) {
  UseStats("1000000000 3 2 1 0 5 0\n");
  EXPECT_EQ(GetMemUseBytes(), 1e9 * page_size_);
  EXPECT_EQ(GetPeakMemUseBytes(), 1e9 * page_size_);
  UseStats("25 3 2\n");
  EXPECT_EQ(GetMemUseBytes(), 25 * page_size_);
  EXPECT_EQ(GetPeakMemUseBytes(), 1e9 * page_size_);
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
  UseStats("2000000000\n");
  void *small = mymalloc(1000);
  EXPECT_LT(GetPeakMemUseBytes(), 2e9 * page_size_);
  void *large = mymalloc(10000001);
  EXPECT_EQ(GetPeakMemUseBytes(), 2e9 * page_size_);
  memset(large, 1, 10000001);
  myfree(large);
  myfree(small);
  myfree(nullptr);
}

}  // namespace
