/*
 * Checks the progress line written to standard error: its elapsed-time and memory prefix,
 * percentage steps shown at most once per clock second, padding over a longer earlier line, quiet
 * mode, and the fatal report for an out-of-range step. The fixture's ControlledClock fixes the
 * clock and the memory figure. SetUp and TearDown reset options and progress state so that no test
 * inherits another's last line or throttle second.
 */
#include "util/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.h"
#include "util/log.h"
#include "util/mem.h"
#include "util/options.h"
#include "util_test_helpers.h"

namespace {

using util_test::ControlledClock;

// Each test starts a fresh progress line with the clock and the memory
// figure under its control ("1.0Mb", the unreadable-statistics fallback).
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    util_test::ResetOptions();
    ResetProgressForTest();
  }
  void TearDown() override {
    util_test::ResetOptions();
    ResetProgressForTest();
    // Quiet must be switched off here because QuietSilencesProgressButNotWarnings turns it on, and
    // later tests expect output.
    SetProgressQuiet(false);
  }
  ControlledClock clock_;
};

TEST_F(ProgressTest, SingleStepShowsHundredPercentAndEndsTheLine) {
  testing::internal::CaptureStderr();
  // Step 0 of 1 is both the first and the last step, so it shows at (0+1)/1 = 100.0% and ends with
  // "\r\n" instead of a bare "\r".
  ProgressStep(0, 1, "Reading %s", "x.fa");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "00:00 1.0Mb  100.0% Reading x.fa\r\n");
}

TEST_F(ProgressTest, PrefixShowsElapsedTime) {
  // 3661 seconds is 1 h 1 min 1 s. Past an hour the prefix gains an hours field; below that it is
  // mm:ss, as in "00:00".
  clock_.Set(3661);
  testing::internal::CaptureStderr();
  Progress("x\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "01:01:01 1.0Mb x\n");
}

// At most one display per clock second; the first and last steps always show.
TEST_F(ProgressTest, ThrottlesToOneDisplayPerSecond) {
  // In the last case, step 0 shows at second 0. Step 3 is the first at second 5. Steps 4 to 7
  // share that second and are hidden. Step 8 opens second 6, and step 9 shows because it is last.
  const struct {
    std::vector<time_t> clock_at_step;  // elapsed seconds when step i runs
    std::vector<unsigned> displayed;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 9}},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {{0, 0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 4, 7, 9}},
      {{0, 0, 0, 5, 5, 5, 5, 5, 6, 6}, {0, 3, 8, 9}},
  };
  for (const auto &c : cases) {
    ResetProgressForTest();
    testing::internal::CaptureStderr();
    for (unsigned i = 0; i < 10; ++i) {
      clock_.Set(c.clock_at_step[i]);
      ProgressStep(i, 10, "step %u", i);
    }
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<unsigned> displayed;
    // Each displayed line contains "step N" once, so the numbers after each match give the steps
    // that reached the output, in order.
    for (size_t at = err.find("step "); at != std::string::npos;
         at = err.find("step ", at + 1))
      displayed.push_back(unsigned(std::stoul(err.substr(at + 5))));
    EXPECT_EQ(displayed, c.displayed) << err;
    EXPECT_EQ(err.substr(err.size() - 2), "\r\n");
  }
}

TEST_F(ProgressTest, DisplayedLineLayout) {
  testing::internal::CaptureStderr();
  ProgressStep(0, 3, "Iter %d", 0);
  clock_.Set(1);
  // Step i of n shows (i+1)/n, so 0 and 1 of 3 give 33.3% and 66.7%. The figure is right-aligned
  // so that it lines up with 100.0%, and steps before the last end with "\r".
  ProgressStep(1, 3, "Iter %d", 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "00:00 1.0Mb   33.3% Iter 0\r"
            "00:01 1.0Mb   66.7% Iter 1\r");
}

// A shorter line that overwrites a longer one blanks out the rest.
TEST_F(ProgressTest, ShorterLinesArePaddedToThePreviousLength) {
  testing::internal::CaptureStderr();
  // "short" (5 chars) follows "a long line" (11), so it gets 6 trailing spaces. "x" is then padded
  // to 5. "y" follows a newline-ended line and gets no padding.
  Progress("a long line\r");
  Progress("short\r");
  Progress("x\n");
  Progress("y\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "00:00 1.0Mb a long line\r"
            "00:00 1.0Mb short      \r"
            "00:00 1.0Mb x    \n"
            "00:00 1.0Mb y\n");
}

TEST_F(ProgressTest, NewSequenceEndsAnUnfinishedLine) {
  testing::internal::CaptureStderr();
  // This text has no terminator. The next ProgressStep must finish it with "\n" before drawing its
  // own line.
  Progress("partial");
  ProgressStep(0, 2, "go");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "00:00 1.0Mb partial\n"
            "00:00 1.0Mb   50.0% go\r");
}

TEST_F(ProgressTest, ZeroMemoryFigureIsLeftOut) {
  std::string stats = testing_support::MakeTempDir() + "/statm";
  testing_support::WriteFile(stats, "0 0 0\n");
  // This replaces the missing-file path set by ControlledClock. An all-zero statm leaves out the
  // memory field entirely rather than printing a zero figure.
  SetMemStatsPathForTest(stats.c_str());
  testing::internal::CaptureStderr();
  Progress("x\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "00:00 x\n");
}

TEST_F(ProgressTest, QuietSilencesProgressButNotWarnings) {
  SetProgressQuiet(true);
  testing::internal::CaptureStderr();
  Progress("hidden\n");
  ProgressStep(0, 1, "hidden");
  Warning("shown");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nWARNING: shown\n");
}

using ProgressDeathTest = ProgressTest;

TEST_F(ProgressDeathTest, StepAtOrBeyondTheCountIsFatal) {
  // Any step i >= n exits with code 1 and names both arguments. A count of 0 therefore rejects
  // every step. The parentheses are escaped because the message is matched as a regex.
  EXPECT_EXIT(ProgressStep(5, 5, "x"), ::testing::ExitedWithCode(1),
              "\n---Fatal error---\nProgressStep\\(5,5\\)\n$");
  EXPECT_EXIT(ProgressStep(0, 0, "x"), ::testing::ExitedWithCode(1),
              "\n---Fatal error---\nProgressStep\\(0,0\\)\n$");
}

}  // namespace
