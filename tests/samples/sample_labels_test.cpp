// Names leaving a sample: species renumbered back to the reference,
// chimeras prefixed with the sample, every other byte kept.
#include "samples/sample_labels.h"

#include <gtest/gtest.h>

#include "samples/sample_species.h"

namespace {

using samples::SampleNames;

// Species names map their local index through the vector, so sp2 becomes sp10; chimeras gain the
// sample prefix and a dot, with every segment and top name mapped the same way, while name= text
// such as sp1_ab=3 stays as it was.
TEST(SampleNames, LabelsOfEveryKind) {
  // The sample holds reference species 1, 4 and 10 as its sp0, sp1, sp2.
  const SampleNames names("gut-2", {1, 4, 10});
  const struct {
    const char *in, *out;
  } cases[] = {
      {"sp0/ab=125.0/name=E_coli", "sp1/ab=125.0/name=E_coli"},
      {"sp2/ab=1.0/name=sp1_ab=3/x", "sp10/ab=1.0/name=sp1_ab=3/x"},
      {"ch0/ab=0.00167/sp2:0-1367/sp1:1320-1504/N=2/top=sp2:97.8%",
       "gut-2.ch0/ab=0.00167/sp10:0-1367/sp4:1320-1504/N=2/top=sp10:97.8%"},
      {"ch17/ab=2e-08/sp0:0-9/sp1:10-19/sp0:20-29/N=3/top=sp1:91.0%",
       "gut-2.ch17/ab=2e-08/sp1:0-9/sp4:10-19/sp1:20-29/N=3/top=sp4:91.0%"},
      {"ch3/ab=1//sp1:0-1/", "gut-2.ch3/ab=1//sp4:0-1/"},
  };
  // The empty fields in the last case must survive too, so the split keeps empty parts.
  for (const auto &c : cases) EXPECT_EQ(names.Label(c.in), c.out) << c.in;
  EXPECT_EQ(names.Segs("sp0:0-99/sp2:100-249"), "sp1:0-99/sp10:100-249");
  EXPECT_EQ(names.Species("sp1"), "sp4");
  // A chimera name is kept whole; a species name is cut to its first field.
  EXPECT_EQ(samples::CountName("gut-2.ch0/ab=1/sp1:0-1"), "gut-2.ch0/ab=1/sp1:0-1");
  EXPECT_EQ(samples::CountName("sp3/ab=5.0/name=x/y"), "sp3");
}

TEST(SampleNamesDeathTest, NamesTheRunCannotHaveEndTheRun) {
  const SampleNames names("S1", {0, 2});
  // With two species only sp0 and sp1 exist, so sp2 exits with code 1.
  EXPECT_EXIT(names.Label("sp2/ab=1"), ::testing::ExitedWithCode(1),
              "Sample S1 wrote a species name its run cannot have: sp2");
  EXPECT_EXIT(names.Label("xx/ab=1"), ::testing::ExitedWithCode(1),
              "neither a species nor a chimera");
}

TEST(SampleSpecies, RelabelKeepsEveryOtherField) {
  EXPECT_EQ(samples::RelabelSpecies("sp7/ab=12.5/name=A b/c", 2, "3e2"),
            "sp2/ab=3e2/name=A b/c");
  // Only the first ab= field is rewritten; a later ab= is left alone.
  EXPECT_EQ(samples::RelabelSpecies("sp7/name=N/ab=1/ab=5", 0, "9"),
            "sp0/name=N/ab=9/ab=5");
  EXPECT_EQ(samples::AbundanceField("sp7/name=N/ab=0.25"), "0.25");
  // ab= counts only at the start of a field, not inside name=.
  EXPECT_EQ(samples::AbundanceField("sp7/name=ab=3"), "");
}

}  // namespace
