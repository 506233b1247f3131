// The segment ranges of chimera labels, checked against the run's species
// table. The grammar itself is tested in tests/label.
#include "sim/segment_ranges.h"

#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace {

TEST(GetChimeraRangeSegs, ClipsToRange) {
  // The species lengths are 100, 10, 10, 10 and 250; the two segments name species 0 and 4.
  SpeciesFixture F({RandomLetters(100, 0), RandomLetters(10, 1),
                    RandomLetters(10, 2), RandomLetters(10, 3),
                    RandomLetters(250, 4)});
  const std::vector<Seg> Segs = {{0, 0, 0, 100}, {4, 100, 100, 150}};
  struct Case {
    unsigned Lo, Hi;
    const char *Expected;
  } const cases[] = {
      {50, 120, "sp0:50-99/sp4:100-120"},
      {100, 4294967295u, "sp4:100-249"},
      {0, 4294967295u, "sp0:0-99/sp4:100-249"},
      {0, 0, "sp0:0-0"},
      {99, 100, "sp0:99-99/sp4:100-100"},
  };
  for (const Case &c : cases) {
    // Out is preset to "junk" to show that the call replaces the string rather than appending to
    // it; no segments give an empty string.
    std::string Out = "junk";
    GetChimeraRangeSegs(Segs, c.Lo, c.Hi, F.DB, Out);
    EXPECT_EQ(Out, c.Expected) << c.Lo << "-" << c.Hi;
  }
  std::string Out = "junk";
  GetChimeraRangeSegs({}, 0, 10, F.DB, Out);
  EXPECT_EQ(Out, "");
}

TEST(GetChimeraRangeSegs, InconsistentSegmentsAreAssertions) {
  SpeciesFixture F({RandomLetters(20, 0)});
  std::string Out;
  // A failed assertion exits with code 1 and names its condition: here a species index past the
  // one-species table, a span past the species' length, and a low end above the high end.
  EXPECT_EXIT(GetChimeraRangeSegs({{1, 0, 0, 5}}, 0, 10, F.DB, Out),
              ::testing::ExitedWithCode(1),
              "segment_ranges\\([0-9]+\\) assert failed: "
              "SeqIndex < g_ptrSpeciesDB->GetSeqCount\\(\\)");
  EXPECT_EXIT(GetChimeraRangeSegs({{0, 0, 10, 11}}, 0, 30, F.DB, Out),
              ::testing::ExitedWithCode(1),
              "assert failed: SpecHi < g_ptrSpeciesDB->GetSeqLength\\(SeqIndex\\)");
  EXPECT_EXIT(GetChimeraRangeSegs({{0, 0, 5, 0}}, 0, 30, F.DB, Out),
              ::testing::ExitedWithCode(1), "assert failed: SpecLo <= SpecHi");
}

}  // namespace
