// The one parser of numbers read from files and the command line: every
// text is the whole number, written in decimal, or it is refused.
#include "util/decimal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "util/random.h"

namespace {

TEST(ParseDecimalDouble, AcceptsDecimalTextOnly) {
  const struct {
    const char *text;
    bool ok;
    double value;
  } cases[] = {
      {"12", true, 12.0},
      {"0.5", true, 0.5},
      {".5", true, 0.5},
      {"5.", true, 5.0},
      {"+5", true, 5.0},
      {"-0.25", true, -0.25},
      {"1e3", true, 1000.0},
      {"2.5E+04", true, 25000.0},
      {"1e-3", true, 0.001},
      {"007", true, 7.0},
      {"1e-400", true, 0.0},  // below the smallest double: rounds to 0
      // What the C conversion takes and a user never writes on purpose.
      {"0x10", false, 0},
      {"0X1p3", false, 0},
      {"inf", false, 0},
      {"-infinity", false, 0},
      {"nan", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"\t1", false, 0},
      {"12abc", false, 0},
      {"1,5", false, 0},
      {"1e999", false, 0},  // beyond the largest double
      {"", false, 0},
      {".", false, 0},
      {"+", false, 0},
      {"e5", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"1.2.3", false, 0},
      {"--1", false, 0},
  };
  for (const auto &c : cases) {
    double value = -99.0;
    EXPECT_EQ(c.ok, ParseDecimalDouble(c.text, value)) << "'" << c.text << "'";
    if (c.ok) {
      EXPECT_EQ(c.value, value) << c.text;
    } else {
      EXPECT_EQ(-99.0, value) << "refused text changed the value";
    }
  }
  double value = 0;
  EXPECT_FALSE(ParseDecimalDouble(std::string("1\0" "2", 3), value));
}

// Whatever "%.17g" writes (every double, exactly) reads back as the same
// double: the conversion rounds correctly.
TEST(ParseDecimalDouble, ReadsBackEveryPrintedDouble) {
  SeedRandom(7);
  for (unsigned i = 0; i < 20000; ++i) {
    uint64_t bits = (uint64_t(Random32()) << 32) | Random32();
    double x;
    memcpy(&x, &bits, sizeof x);
    if (x != x || x - x != 0) continue;  // NaN or infinite
    for (const char *format : {"%.17g", "%.6e", "%.3f"}) {
      char text[400];
      snprintf(text, sizeof text, format, x);
      double expected = 0, got = 0;
      sscanf(text, "%lf", &expected);
      ASSERT_TRUE(ParseDecimalDouble(text, got)) << text;
      ASSERT_EQ(expected, got) << text;
    }
  }
}

TEST(ParseDecimalUnsigned, DigitsWithinTheBound) {
  const struct {
    const char *text;
    bool ok;
    unsigned value;
  } cases[] = {
      {"0", true, 0},
      {"4294967295", true, 4294967295u},
      {"00000000000012", true, 12},
      {"4294967296", false, 0},
      {"99999999999999999999999", false, 0},
      {"-1", false, 0},
      {"+1", false, 0},
      {"1.0", false, 0},
      {"1e3", false, 0},
      {"0x10", false, 0},
      {" 1", false, 0},
      {"", false, 0},
  };
  for (const auto &c : cases) {
    unsigned value = 77;
    EXPECT_EQ(c.ok, ParseDecimalUnsigned(c.text, value))
        << "'" << c.text << "'";
    EXPECT_EQ(c.ok ? c.value : 77u, value) << c.text;
  }
  uint64_t big = 0;
  EXPECT_TRUE(ParseDecimalUnsigned("18446744073709551615", UINT64_MAX, big));
  EXPECT_EQ(UINT64_MAX, big);
  EXPECT_FALSE(ParseDecimalUnsigned("18446744073709551616", UINT64_MAX, big));
  EXPECT_TRUE(ParseDecimalUnsigned("9", 9, big));
  EXPECT_FALSE(ParseDecimalUnsigned("10", 9, big));
  EXPECT_FALSE(ParseDecimalUnsigned("5", 4, big));
}

}  // namespace
