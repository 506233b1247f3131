/*
 * Tests the label parsers, formatters and range helpers of sim/labels.h. Each test either reads a
 * label and checks the fields it yields, or builds one and checks the exact text. Bad input is
 * checked with EXPECT_EXIT: the process must exit with status 1 and print its message after a
 * "---Fatal error---" line, and range inconsistencies must print an "assert failed" text. Range
 * tests read species lengths from a SpeciesFixture built from RandomLetters.
 */
#include "sim/labels.h"

#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace {

ParsedLabel Parse(const std::string &Label) { return ParseLabel(Label); }

// Compares the four fields one by one rather than relying on an equality operator for Seg.
bool SameSeg(const Seg &a, const Seg &b) {
  return a.SpecIndex == b.SpecIndex && a.ChPos == b.ChPos &&
         a.SpecPos == b.SpecPos && a.Length == b.Length;
}

TEST(ParseLabel, ValidLabels) {
  ParsedLabel sp = Parse("sp3/ab=5/name=Foo");
  EXPECT_TRUE(sp.IsSpecies);
  EXPECT_EQ(sp.Id, 3u);
  EXPECT_EQ(sp.Ab, 5.0f);
  EXPECT_EQ(sp.Name, "Foo");
  EXPECT_TRUE(sp.Segs.empty());

  // A bare "sp" reads as id 0, a repeated ab field keeps the last value (4, not 3), an empty field
  // between two slashes is skipped, and an empty name is accepted.
  EXPECT_EQ(Parse("sp/ab=1").Id, 0u);
  EXPECT_EQ(Parse("sp2/ab=3/ab=4").Ab, 4.0f);
  EXPECT_EQ(Parse("sp2/ab=1//name=x").Name, "x");
  EXPECT_EQ(Parse("sp2/ab=1/name=").Name, "");
  // Unsigned 32-bit arithmetic wraps.
  EXPECT_EQ(Parse("sp4294967296/ab=1").Id, 0u);

  // The N= and top= fields do not add segments, so only two come back. Seg ranges are inclusive:
  // sp0:0-99 is 100 letters, and sp4:100-249 starts at chimera position 100 with length 249 - 100
  // + 1 = 150.
  ParsedLabel ch = Parse("ch7/ab=0.25/sp0:0-99/sp4:100-249/N=2/top=sp4:3.5%");
  EXPECT_FALSE(ch.IsSpecies);
  EXPECT_EQ(ch.Id, 7u);
  EXPECT_EQ(ch.Ab, 0.25f);
  ASSERT_EQ(ch.Segs.size(), 2u);
  EXPECT_TRUE(SameSeg(ch.Segs[0], Seg{0, 0, 0, 100}));
  EXPECT_TRUE(SameSeg(ch.Segs[1], Seg{4, 100, 100, 150}));
}

// The abundance must parse as a number above zero: 0, -1 and text are all rejected with the same
// message. A seg needs both a colon and a dash, and a seg field is refused in a species label, as
// a name field is in a chimera label.
TEST(ParseLabel, Errors) {
  struct Case {
    const char *Label;
    const char *Message;
  } const cases[] = {
      {"sp3", "Missing or invalid abundance field: sp3"},
      {"sp1x/ab=1", "Invalid label, id not integer: sp1x/ab=1"},
      {"x", "Invalid label, must start with sp or ch: x"},
      {"Sp1/ab=1", "Invalid label, must start with sp or ch: Sp1/ab=1"},
      {"ch1/ab=1/spx", "Invalid seg: 'spx'"},
      {"ch1/ab=1/sp1:2", "Invalid seg: 'sp1:2'"},
      {"sp1/ab=1/sp0:0-5", "Seg field invalid in species: sp1/ab=1/sp0:0-5"},
      {"ch1/ab=1/name=x", "Name field invalid in chimera label: ch1/ab=1/name=x"},
      {"sp2/ab=0", "Missing or invalid abundance field: sp2/ab=0"},
      {"sp2/ab=abc", "Missing or invalid abundance field: sp2/ab=abc"},
      {"sp2/ab=-1", "Missing or invalid abundance field: sp2/ab=-1"},
  };
  for (const Case &c : cases) {
    EXPECT_EXIT(Parse(c.Label), ::testing::ExitedWithCode(1),
                std::string("---Fatal error---\n") + c.Message)
        << c.Label;
  }
}

// Unlike ParseLabel, a missing abundance is not fatal here: Ab comes back as -1. Seg fields are
// passed over, a repeated ab field keeps the last value, and the error message has its own
// wording.
TEST(ParseSpeciesLabel, KeepsMinusOneWithoutAbundance) {
  unsigned Id = 9;
  std::string Name;
  float Ab = 0;
  ParseSpeciesLabel("sp3", Id, Name, Ab);
  EXPECT_EQ(Id, 3u);
  EXPECT_EQ(Ab, -1.0f);
  ParseSpeciesLabel("sp2/ab=3/sp0:1-2/ab=4/name=y", Id, Name, Ab);
  EXPECT_EQ(Ab, 4.0f);
  EXPECT_EQ(Name, "y");
  EXPECT_EXIT(ParseSpeciesLabel("ch1/ab=1", Id, Name, Ab),
              ::testing::ExitedWithCode(1),
              "Invalid species label, must start with sp ch1/ab=1");
}

// The first ab= field anywhere in the label wins, even before the sp field. Its leading number is
// read with spaces skipped and trailing letters ignored, so " 2.5e1x" gives 25. A missing or
// non-numeric value gives 0.
TEST(GetAbFromLabel, FirstFieldWinsAndNothingIsChecked) {
  EXPECT_EQ(GetAbFromLabel("sp2/ab=3/ab=4"), 3.0f);
  EXPECT_EQ(GetAbFromLabel("ab=7/sp2"), 7.0f);
  EXPECT_EQ(GetAbFromLabel("sp2/ab=0"), 0.0f);
  EXPECT_EQ(GetAbFromLabel("sp2/ab=abc"), 0.0f);
  EXPECT_EQ(GetAbFromLabel("sp2"), 0.0f);
  EXPECT_EQ(GetAbFromLabel("sp2/ab= 2.5e1x"), 25.0f);
}

TEST(GetShortLabel, SpeciesAndChimera) {
  // 13 bytes hold the longest short label, "Ch" plus ten digits of 4294967295 plus the terminator.
  // Chimeras get a capital C; species keep lowercase "sp".
  char Buffer[13];
  GetShortLabel("ch12/ab=1/sp0:0-1", Buffer);
  EXPECT_STREQ(Buffer, "Ch12");
  GetShortLabel("sp5/ab=2", Buffer);
  EXPECT_STREQ(Buffer, "sp5");
}

// The walker cuts fields as Split does, which the three parsers rely on.
TEST(WalkLabelFields, CutsLikeSplit) {
  struct Case {
    const char *Label;
    unsigned First;
    const char *Fields;  // each field followed by '|'
  } const cases[] = {
      {"a//b/", 0, "a||b|"},  // empty field kept, empty last field dropped
      {"/a", 0, "|a|"},       {"", 0, ""},
      {"a/", 0, "a|"},        {"sp1/ab=2//x", 1, "ab=2||x|"},
      {"sp1", 1, ""},         {"a//", 1, "|"},
  };
  // First skips that many leading fields. Empty inner fields are passed to the visitor, but a
  // trailing empty field is not, so "a//" from 1 yields only the empty middle field.
  for (const Case &c : cases) {
    std::string Seen;
    WalkLabelFields(c.Label, c.First, [&](const std::string &Field) {
      Seen += Field + "|";
      return true;
    });
    EXPECT_EQ(Seen, c.Fields) << "'" << c.Label << "' from " << c.First;
  }
  unsigned Visited = 0;
  // The visitor returns true after "a" and false after "b", so "c" is never visited.
  WalkLabelFields("a/b/c", 0, [&](const std::string &) { return ++Visited < 2; });
  EXPECT_EQ(Visited, 2u) << "stops when the visitor says so";
}

// A chimera abundance is written with three significant digits (1234.5 becomes 1.23e+03), a
// species abundance with one decimal (0.25 becomes 0.2). FormatSeg takes an inclusive end, so 3,
// 10, 10 gives a one-letter seg.
TEST(FormatLabels, EveryKindReadsBack) {
  const std::string Chimera =
      FormatChimeraLabel(7, 0.25f, FormatSegs({{0, 0, 0, 100}, {4, 100, 100, 150}})) +
      FormatChimeraLabelSuffix(2, 4, 3.5f);
  EXPECT_EQ(Chimera, "ch7/ab=0.25/sp0:0-99/sp4:100-249/N=2/top=sp4:3.5%");
  const ParsedLabel P = Parse(Chimera);
  ASSERT_EQ(P.Segs.size(), 2u);
  EXPECT_TRUE(SameSeg(P.Segs[1], Seg{4, 100, 100, 150}));
  EXPECT_EQ(FormatChimeraLabel(0, 1234.5f, "sp1:0-9"), "ch0/ab=1.23e+03/sp1:0-9");
  EXPECT_EQ(FormatSpeciesLabel(0, 2.0f, ""), "sp0/ab=2.0/name=");
  EXPECT_EQ(FormatSpeciesLabel(12, 0.25f, "Otu12"), "sp12/ab=0.2/name=Otu12");
  EXPECT_EQ(FormatShortLabel(true, 5), "sp5");
  EXPECT_EQ(FormatShortLabel(false, 4294967295u), "Ch4294967295");
  EXPECT_EQ(FormatSeg(3, 10, 10), "sp3:10-10");
}

// Species 0 and 4 are long enough for the segments; species 1 to 3 only fill the index gap. Each
// segment is clipped to the inclusive range Lo..Hi in chimera positions. For 50-120, sp0 keeps
// 50-99 and sp4 keeps 100-120; a Hi of 4294967295 leaves the end open.
TEST(GetChimeraRangeSegs, ClipsToRange) {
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
    // Out starts as junk to show it is overwritten, not appended to; with no segments it ends up
    // empty.
    std::string Out = "junk";
    GetChimeraRangeSegs(Segs, c.Lo, c.Hi, F.DB, Out);
    EXPECT_EQ(Out, c.Expected) << c.Lo << "-" << c.Hi;
  }
  std::string Out = "junk";
  GetChimeraRangeSegs({}, 0, 10, F.DB, Out);
  EXPECT_EQ(Out, "");
}

// With one 20-letter species, index 1 is out of range. A seg starting at 10 with length 11 reaches
// 20, past the last letter 19. Length 0 gives an end of 4, below the start 5.
TEST(GetChimeraRangeSegs, InconsistentSegmentsAreAssertions) {
  SpeciesFixture F({RandomLetters(20, 0)});
  std::string Out;
  EXPECT_EXIT(GetChimeraRangeSegs({{1, 0, 0, 5}}, 0, 10, F.DB, Out),
              ::testing::ExitedWithCode(1),
              "mivra_main\\([0-9]+\\) assert failed: "
              "SeqIndex < g_ptrSpeciesDB->GetSeqCount\\(\\)");
  EXPECT_EXIT(GetChimeraRangeSegs({{0, 0, 10, 11}}, 0, 30, F.DB, Out),
              ::testing::ExitedWithCode(1),
              "assert failed: SpecHi < g_ptrSpeciesDB->GetSeqLength\\(SeqIndex\\)");
  EXPECT_EXIT(GetChimeraRangeSegs({{0, 0, 5, 0}}, 0, 30, F.DB, Out),
              ::testing::ExitedWithCode(1), "assert failed: SpecLo <= SpecHi");
}

}  // namespace
