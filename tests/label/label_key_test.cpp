// The labels of dereplicated records and of a detector's calls: what the
// writer of the dereplicated file writes, the matcher finds again.
#include "label/label_key.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CallLabelKey, StopsAtSizeOrWhiteSpace) {
  const std::pair<const char *, const char *> cases[] = {
      {"sp1/ab=3/name=x;size=10", "sp1/ab=3/name=x"},
      {"sp1 desc;size=3", "sp1"},
      {"a;size=3 b", "a"},
      {"x\ty", "x"},
      {"plain", "plain"},
      {"tail;size=", "tail"},
      {"", ""}};
  for (const auto &[label, key] : cases)
    EXPECT_EQ(CallLabelKey(label), key) << label;
}

TEST(LabelKey, WhiteSpaceBecomesUnderscore) {
  EXPECT_EQ(LabelKey("sp1/name=E coli K\t12"), "sp1/name=E_coli_K_12");
  EXPECT_EQ(LabelKey("a\r\v\fb\n"), "a___b_");
  EXPECT_EQ(WithSizeSuffix("ch3/ab=1", 655), "ch3/ab=1;size=655");
  EXPECT_EQ(SizeSuffixStart("name=Otu2;size=970;"), 9u);
  EXPECT_EQ(SizeSuffixStart("name=Otu2;size"), std::string::npos);
}

// A record written under its label key with a size, and read back by a
// detector that keeps the label (vsearch) or cuts it at the first white
// space, matches its truth label again: the writer and the matcher agree.
// (A label that already holds ";size=" is cut there by the matcher: such
// labels are not among these.)
TEST(LabelKey, WhatTheWriterWritesTheMatcherFinds) {
  const char *const labels[] = {
      "sp0/ab=125/name=7000004129366259",
      "ch12/ab=0.25/sp0:0-99/sp4:100-249/N=2/top=sp4:98.5%",
      "sp3/ab=1/name=E coli\tK 12",
      "  leading space",
      "trailing\t",
      "semi;colon",
      "size=3 but no semicolon",
  };
  for (const char *label : labels) {
    const std::string written = WithSizeSuffix(LabelKey(label), 42);
    EXPECT_EQ(CallLabelKey(written), LabelKey(label)) << label;
    // A reader that cuts at white space finds nothing to cut: the key has none.
    EXPECT_EQ(written.find_first_of(" \t\r\n\v\f"), std::string::npos) << label;
  }
}

}  // namespace
