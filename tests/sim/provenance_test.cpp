/*
 * Tests how parent ranges map back to species segments and how a chimera's letters are checked
 * against its label. Both functions read species letters and lengths from a five-species fixture
 * of lengths 100, 60, 300, 120 and 250. kChimera7's segments are built from real fixture letters.
 * Failures must exit with status 1 and print the matching assert or fatal text.
 */
#include "sim/provenance.h"

#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace {

const char kChimera7[] = "ch7/ab=0.25/sp0:0-99/sp4:100-249/N=2/top=sp4:3.5%";

std::vector<std::string> FiveSpecies() {
  return {RandomLetters(100, 0), RandomLetters(60, 1), RandomLetters(300, 2),
          RandomLetters(120, 3), RandomLetters(250, 4)};
}

// A species parent maps its range straight to itself. A chimera parent's range is in chimera
// positions and is split over its segments, so 90-109 becomes sp0:90-99 plus sp4:100-109.
TEST(GetParentRangeSegs, SpeciesAndChimeraParents) {
  SpeciesFixture F(FiveSpecies());
  struct Case {
    const char *Parent;
    unsigned Lo, Hi;
    const char *Expected;
  } const cases[] = {
      {"sp3/ab=1", 0, 99, "sp3:0-99"},
      {"sp3/ab=1", 10, 10, "sp3:10-10"},
      {kChimera7, 90, 109, "sp0:90-99/sp4:100-109"},
      {kChimera7, 0, 49, "sp0:0-49"},
      {kChimera7, 0, 59, "sp0:0-59"},
  };
  for (const Case &c : cases) {
    std::string Out;
    GetParentRangeSegs(c.Parent, c.Lo, c.Hi, F.DB, Out);
    EXPECT_EQ(Out, c.Expected) << c.Parent << " " << c.Lo << "-" << c.Hi;
  }
}

// Species 3 has 120 letters, so hi 120 fails. Id 5 is past the five species. A label without
// abundance fails in parsing before any range check.
TEST(GetParentRangeSegs, Assertions) {
  SpeciesFixture F(FiveSpecies());
  std::string Out;
  EXPECT_EXIT(GetParentRangeSegs("sp3/ab=1", 11, 10, F.DB, Out),
              ::testing::ExitedWithCode(1), "assert failed: lo <= hi");
  EXPECT_EXIT(GetParentRangeSegs("sp3/ab=1", 0, 120, F.DB, Out),
              ::testing::ExitedWithCode(1),
              "assert failed: hi < g_ptrSpeciesDB->GetSeqLength\\(Id\\)");
  EXPECT_EXIT(GetParentRangeSegs("sp5/ab=1", 0, 1, F.DB, Out),
              ::testing::ExitedWithCode(1),
              "assert failed: Id < g_ptrSpeciesDB->GetSeqCount\\(\\)");
  EXPECT_EXIT(GetParentRangeSegs("sp3", 0, 1, F.DB, Out),
              ::testing::ExitedWithCode(1),
              "Missing or invalid abundance field: sp3");
}

TEST(ValidateChimera, PassesAndFailures) {
  SpeciesFixture F(FiveSpecies());
  // The first 100 letters of sp0 and letters 100-249 of sp4, as kChimera7's segments state, for
  // 250 letters in all.
  std::string Chimera(F.DB.GetSeq(0), 100);
  Chimera.append(F.DB.GetSeq(4) + 100, 150);

  // SegCount starts at 99 to show it is set, not added to.
  unsigned SegCount = 99;
  ValidateChimera(kChimera7, Chimera.data(), 250, SegCount, F.DB);
  EXPECT_EQ(SegCount, 2u);
  // Letters beyond the segments are not examined.
  std::string Longer = Chimera + "NNNN";
  ValidateChimera(kChimera7, Longer.data(), unsigned(Longer.size()), SegCount,
                  F.DB);
  // A species label checks nothing.
  ValidateChimera("sp1/ab=1", "QQQ", 3, SegCount, F.DB);
  // The species label left SegCount at 0 without reading "QQQ".
  EXPECT_EQ(SegCount, 0u);

  std::string Changed = Chimera;
  // Position 130 lies in sp4's segment; flipping that letter breaks the letter-by-letter match.
  Changed[130] = Changed[130] == 'A' ? 'C' : 'A';
  EXPECT_EXIT(ValidateChimera(kChimera7, Changed.data(), 250, SegCount, F.DB),
              ::testing::ExitedWithCode(1),
              "assert failed: ChSeq\\[ChPos\\] == SpecSeq\\[SpecPos\\]");
  std::string Lower = Chimera;
  // The comparison is case-sensitive: only lowercasing one letter makes it fail.
  Lower[3] = char(tolower(Lower[3]));
  EXPECT_EXIT(ValidateChimera(kChimera7, Lower.data(), 250, SegCount, F.DB),
              ::testing::ExitedWithCode(1), "ChSeq\\[ChPos\\] == SpecSeq");
  // A length of 249 is one letter short of the segments' end at 250.
  EXPECT_EXIT(ValidateChimera(kChimera7, Chimera.data(), 249, SegCount, F.DB),
              ::testing::ExitedWithCode(1), "assert failed: ChPos < ChL");
  // Species 1 has 60 letters: 50-60 ends on 60, which is not below 60; 70-80 starts past the end;
  // 5-4 is inverted.
  EXPECT_EXIT(ValidateChimera("ch1/ab=1/sp1:50-60", Chimera.data(), 250,
                              SegCount, F.DB),
              ::testing::ExitedWithCode(1), "assert failed: SpecHi < SpecL");
  EXPECT_EXIT(ValidateChimera("ch1/ab=1/sp1:70-80", Chimera.data(), 250,
                              SegCount, F.DB),
              ::testing::ExitedWithCode(1), "assert failed: SpecLo < SpecL");
  EXPECT_EXIT(ValidateChimera("ch1/ab=1/sp1:5-4", Chimera.data(), 250,
                              SegCount, F.DB),
              ::testing::ExitedWithCode(1), "assert failed: SpecLo <= SpecHi");
}

}  // namespace
