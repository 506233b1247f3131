#include "util/thread_count.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// More workers than cores only slow the run down: the count is capped at the
// cores this process may use, unless the tests lift the cap.
class ThreadCount : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("MIVRA_THREADS_UNCAPPED"); }
};

TEST_F(ThreadCount, CappedAtTheAvailableCores) {
  const unsigned Cores = AvailableCores();
  EXPECT_EQ(RunThreadCount(0, false), Cores);
  EXPECT_EQ(RunThreadCount(1, false), 1u);
  EXPECT_EQ(RunThreadCount(Cores + 3, false), Cores);
  setenv("MIVRA_THREADS_UNCAPPED", "1", 1);
  EXPECT_EQ(RunThreadCount(Cores + 3, false), Cores + 3);
  // The matrices log their growth from the thread that writes the log.
  EXPECT_EQ(RunThreadCount(8, true), 1u);
}

}  // namespace
