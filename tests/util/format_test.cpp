/*
 * Checks the text formatters for counts, byte amounts and durations at each boundary where they
 * change unit or precision. It also checks that each formatter returns a pointer into a buffer of
 * its own.
 */
#include "util/format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts up to 9999 print whole. From 10000 a unit suffix with one decimal is used until the value
// reaches 10 of that unit, and the decimal is then dropped, so 9999999 is 10.0M but 10000000 is
// 10M. Rounding can show 1000.0k, as 999999 does, without moving up a unit.
TEST(Format, CountToStr) {
  const struct {
    unsigned n;
    const char *text;
  } cases[] = {{0, "0"},
               {9999, "9999"},
               {10000, "10.0k"},
               {999999, "1000.0k"},
               {1000000, "1.0M"},
               {9999999, "10.0M"},
               {10000000, "10M"},
               {999999999, "1000M"},
               {1000000000, "1.0G"},
               {4294967295u, "4.3G"}};
  for (const auto &c : cases) EXPECT_STREQ(CountToStr(c.n), c.text) << c.n;
}

TEST(Format, BytesToStr) {
  const struct {
    double bytes;
    const char *text;
  } cases[] = {{0, "0.0kb"},
               {999999, "1000.0kb"},
               {1000000, "1.0Mb"},
               {15000000, "15Mb"},
               {2500000000.0, "2.5Gb"},
               {25000000000.0, "25Gb"},
               {100000000000.0, "1e+11b"}};
  for (const auto &c : cases)
    EXPECT_STREQ(BytesToStr(c.bytes), c.text) << c.bytes;
}

// Below an hour the form is MM:SS; from 3600 it is HH:MM:SS, and the hours may grow past two
// digits (360000 gives 100:00:00).
TEST(Format, SecsToHHMMSS) {
  const struct {
    int secs;
    const char *text;
  } cases[] = {{0, "00:00"},         {59, "00:59"},      {60, "01:00"},
               {3599, "59:59"},      {3600, "01:00:00"}, {3661, "01:01:01"},
               {360000, "100:00:00"}};
  for (const auto &c : cases)
    EXPECT_STREQ(SecsToHHMMSS(c.secs), c.text) << c.secs;
}

// Below 10 seconds the value keeps its decimals (9.9996 rounds to 10.000s). From 10 the clock form
// is used and fractions are cut off, so 10.9 gives 00:10.
TEST(Format, SecsToStr) {
  const struct {
    double secs;
    const char *text;
  } cases[] = {{0, "0s"},         {5e-7, "5e-07s"}, {2.5e-4, "0.25ms"},
               {0.001, "0.001s"}, {5, "5.000s"},    {9.9996, "10.000s"},
               {10, "00:10"},     {10.9, "00:10"},  {3661.5, "01:01:01"}};
  for (const auto &c : cases) EXPECT_STREQ(SecsToStr(c.secs), c.text) << c.secs;
}

// Each formatter owns its buffer: one result survives calls of the others.
TEST(Format, BuffersAreSeparate) {
  const char *count = CountToStr(12);
  BytesToStr(5e6);
  SecsToHHMMSS(61);
  SecsToStr(20);
  EXPECT_STREQ(count, "12");
}

}  // namespace
