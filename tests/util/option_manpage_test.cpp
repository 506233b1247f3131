// Text written into the manual page: troff must print it as given, not take
// a line for a request or a backslash for an escape.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "util/option_manpage.h"
#include "util/option_set.h"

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

// The examples are command lines a reader copies: every option they give
// mivra must be one it takes, so a renamed option cannot leave a stale one.
TEST(ManPage, ExamplesUseOnlyKnownOptions) {
  const std::string page = ManPageText();
  const size_t start = page.find(".SH EXAMPLES\n");
  ASSERT_NE(start, std::string::npos);
  const size_t end = page.find("\n.SH ", start + 1);
  std::string section = page.substr(start, end - start);
  for (size_t at; (at = section.find("\\-")) != std::string::npos;)
    section.replace(at, 2, "-");
  std::istringstream lines(section);
  int mivra_lines = 0;
  bool in_mivra = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("mivra ", 0) == 0) {
      in_mivra = true;
      ++mivra_lines;
    } else if (line.rfind("  --", 0) != 0) {
      in_mivra = false;
    }
    if (!in_mivra) continue;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      if (word.rfind("--", 0) == 0) {
        EXPECT_NE(FindOption(word.substr(2), false), nullptr) << line;
      }
    }
  }
  EXPECT_GE(mivra_lines, 5);
}

}  // namespace
