// Text written into the manual page: troff must print it as given, not take
// a line for a request or a backslash for an escape.
#include <gtest/gtest.h>

#include <string>

#include "util/option_manpage.h"

namespace {

TEST(TroffEscape, TextReadsAsGiven) {
  const struct {
    const char *text;
    const char *escaped;
  } cases[] = {
      {"Log options.", "Log options."},
      {"needs --output", "needs \\-\\-output"},
      {"a\\b", "a\\eb"},
      // A line starting with a period or an apostrophe is a troff request.
      {".fa files", "\\&.fa files"},
      {"'quoted'", "\\&'quoted'"},
      {"one\n.two", "one\n\\&.two"},
      {"x.y 'z'", "x.y 'z'"},
      {"", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TroffEscape(c.text), c.escaped) << c.text;
}

}  // namespace
