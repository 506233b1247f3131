// The label grammar: species and chimera labels read and written, the
// fields cut as the design cuts them, the abundance read from a label.
#include "label/labels.h"

#include <gtest/gtest.h>

namespace {

// Every test here goes through this wrapper, so each parse runs exactly as ParseLabel would.
ParsedLabel Parse(const std::string &Label) { return ParseLabel(Label); }

// Compares all four Seg fields that the tests fill, so a parsed seg can be checked against one
// built with braces.
bool SameSeg(const Seg &a, const Seg &b) {
  return a.SpecIndex == b.SpecIndex && a.ChPos == b.ChPos &&
         a.SpecPos == b.SpecPos && a.Length == b.Length;
}

// In "sp3/ab=5/name=Foo" the id comes from the digits after "sp", the abundance from "ab=" and the
// name from "name=". A species label carries no segs.
TEST(ParseLabel, ValidLabels) {
  ParsedLabel sp = Parse("sp3/ab=5/name=Foo");
  EXPECT_TRUE(sp.IsSpecies);
  EXPECT_EQ(sp.Id, 3u);
  EXPECT_EQ(sp.Ab, 5.0f);
  EXPECT_EQ(sp.Name, "Foo");
  EXPECT_TRUE(sp.Segs.empty());

  // "sp" with no digits gives id 0. A repeated ab= keeps the last value, 4. An empty field between
  // slashes is passed over. "name=" with nothing after it gives an empty name.
  EXPECT_EQ(Parse("sp/ab=1").Id, 0u);
  EXPECT_EQ(Parse("sp2/ab=3/ab=4").Ab, 4.0f);
  EXPECT_EQ(Parse("sp2/ab=1//name=x").Name, "x");
  EXPECT_EQ(Parse("sp2/ab=1/name=").Name, "");
  // Unsigned 32-bit arithmetic wraps.
  EXPECT_EQ(Parse("sp4294967296/ab=1").Id, 0u);

  // The seg text holds first and last positions, both included: "sp4:100-249" becomes a length of
  // 249 - 100 + 1 = 150, starting at 100. The N= and top= fields are accepted but add no seg.
  ParsedLabel ch = Parse("ch7/ab=0.25/sp0:0-99/sp4:100-249/N=2/top=sp4:3.5%");
  EXPECT_FALSE(ch.IsSpecies);
  EXPECT_EQ(ch.Id, 7u);
  EXPECT_EQ(ch.Ab, 0.25f);
  ASSERT_EQ(ch.Segs.size(), 2u);
  EXPECT_TRUE(SameSeg(ch.Segs[0], Seg{0, 0, 0, 100}));
  EXPECT_TRUE(SameSeg(ch.Segs[1], Seg{4, 100, 100, 150}));
}

// Each bad label must end the process with exit code 1 and a message after the "---Fatal error---"
// line. An abundance of 0, a negative one or a non-number is refused, so a parsed Ab is always
// above zero.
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
  // The death test runs Parse in a child process. The streamed label tells which case failed.
  for (const Case &c : cases) {
    EXPECT_EXIT(Parse(c.Label), ::testing::ExitedWithCode(1),
                std::string("---Fatal error---\n") + c.Message)
        << c.Label;
  }
}

// Unlike ParseLabel, a missing ab= is not fatal here: Ab is set to -1 and Id is overwritten from 9
// to 3. A seg field inside a species label is tolerated, and the last ab= and name= win.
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
  // A label not starting with "sp" exits with its own message, without the fatal header being
  // checked.
  EXPECT_EXIT(ParseSpeciesLabel("ch1/ab=1", Id, Name, Ab),
              ::testing::ExitedWithCode(1),
              "Invalid species label, must start with sp ch1/ab=1");
}

// The first ab= field wins, wherever it sits, even before the "sp" field. Zero, non-numbers and a
// missing field all give 0 with no error. Leading spaces are skipped and trailing letters ignored:
// " 2.5e1x" reads as 25.
TEST(GetAbFromLabel, FirstFieldWinsAndNothingIsChecked) {
  EXPECT_EQ(GetAbFromLabel("sp2/ab=3/ab=4"), 3.0f);
  EXPECT_EQ(GetAbFromLabel("ab=7/sp2"), 7.0f);
  EXPECT_EQ(GetAbFromLabel("sp2/ab=0"), 0.0f);
  EXPECT_EQ(GetAbFromLabel("sp2/ab=abc"), 0.0f);
  EXPECT_EQ(GetAbFromLabel("sp2"), 0.0f);
  EXPECT_EQ(GetAbFromLabel("sp2/ab= 2.5e1x"), 25.0f);
}

// The truth table keeps the text as written, the report the value it states.
TEST(GetAbTextFromLabel, FirstFieldAsWritten) {
  // Text keeps the characters exactly, including "3.50". "name=ab=9" does not count, because the
  // field must itself begin with "ab=". An empty "ab=" gives "" and 0.
  const struct {
    const char *Label;
    const char *Text;
    double Value;
  } cases[] = {
      {"sp2/ab=3.50/ab=4/name=x", "3.50", 3.5},
      {"ch1/ab=1.23e+03/sp0:0-9", "1.23e+03", 1230.0},
      {"ab=7/sp2", "7", 7.0},
      {"sp2/name=ab=9", "", 0.0},
      {"sp2", "", 0.0},
      {"sp2/ab=", "", 0.0},
  };
  // All three getters must agree on each label: the float reader returns the double value cast to
  // float.
  for (const auto &c : cases) {
    EXPECT_EQ(GetAbTextFromLabel(c.Label), c.Text) << c.Label;
    EXPECT_EQ(GetAbValueFromLabel(c.Label), c.Value) << c.Label;
    EXPECT_EQ(GetAbFromLabel(c.Label), float(c.Value)) << c.Label;
  }
}

TEST(GetShortLabel, SpeciesAndChimera) {
  // Thirteen chars fit the longest short label, "Ch4294967295" (12 characters), plus its
  // terminator. Chimeras get a capital "Ch", species a lowercase "sp".
  char Buffer[13];
  GetShortLabel("ch12/ab=1/sp0:0-1", Buffer);
  EXPECT_STREQ(Buffer, "Ch12");
  GetShortLabel("sp5/ab=2", Buffer);
  EXPECT_STREQ(Buffer, "sp5");
}

// The walker cuts fields as Split does, which the three parsers rely on.
TEST(WalkLabelFields, CutsLikeSplit) {
  // First is the index of the first field handed to the visitor, so 1 skips the leading "sp1". In
  // "a//" the fields are "a", "" and a dropped empty last one; from 1 only the empty middle field
  // remains.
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
  for (const Case &c : cases) {
    std::string Seen;
    WalkLabelFields(c.Label, c.First, [&](const std::string &Field) {
      Seen += Field + "|";
      return true;
    });
    EXPECT_EQ(Seen, c.Fields) << "'" << c.Label << "' from " << c.First;
  }
  unsigned Visited = 0;
  // The visitor returns true after the first field (1 < 2) and false after the second, so "c" is
  // never visited.
  WalkLabelFields("a/b/c", 0, [&](const std::string &) { return ++Visited < 2; });
  EXPECT_EQ(Visited, 2u) << "stops when the visitor says so";
}

// A chimera label built from segs and suffix must parse back to the same segs.
TEST(FormatLabels, EveryKindReadsBack) {
  const std::string Chimera =
      FormatChimeraLabel(7, 0.25f, FormatSegs({{0, 0, 0, 100}, {4, 100, 100, 150}})) +
      FormatChimeraLabelSuffix(2, 4, 3.5f);
  EXPECT_EQ(Chimera, "ch7/ab=0.25/sp0:0-99/sp4:100-249/N=2/top=sp4:3.5%");
  const ParsedLabel P = Parse(Chimera);
  ASSERT_EQ(P.Segs.size(), 2u);
  EXPECT_TRUE(SameSeg(P.Segs[1], Seg{4, 100, 100, 150}));
  // Chimera abundances print with three significant figures: 1234.5 becomes "1.23e+03" and 0.25
  // stays "0.25". Species abundances get one decimal: 2.0 prints as "2.0" and 0.25 as "0.2".
  EXPECT_EQ(FormatChimeraLabel(0, 1234.5f, "sp1:0-9"), "ch0/ab=1.23e+03/sp1:0-9");
  EXPECT_EQ(FormatSpeciesLabel(0, 2.0f, ""), "sp0/ab=2.0/name=");
  EXPECT_EQ(FormatSpeciesLabel(12, 0.25f, "Otu12"), "sp12/ab=0.2/name=Otu12");
  EXPECT_EQ(FormatShortLabel(true, 5), "sp5");
  // The largest unsigned id still formats whole.
  EXPECT_EQ(FormatShortLabel(false, 4294967295u), "Ch4294967295");
  EXPECT_EQ(FormatSeg(3, 10, 10), "sp3:10-10");
  // --prepare formats the abundance itself; the simulation reads it back.
  const std::string Prepared =
      FormatPreparedLabel(3, "279.577", NameFieldText("Bacteria/Firmicutes"));
  // NameFieldText turns '/' into '_', so a taxonomy path cannot split the name into extra fields.
  EXPECT_EQ(Prepared, "sp3/ab=279.577/name=Bacteria_Firmicutes");
  const ParsedLabel S = Parse(Prepared);
  EXPECT_TRUE(S.IsSpecies);
  EXPECT_EQ(S.Id, 3u);
  // The prepared abundance text "279.577" is written verbatim and read back as the float 279.577.
  EXPECT_EQ(S.Ab, 279.577f);
  EXPECT_EQ(S.Name, "Bacteria_Firmicutes");
  // A label with no made= field gives an empty string.
  EXPECT_EQ(GetMadeFromLabel(Prepared), "");
  // A species --prepare made carries what it was made from, last; the
  // simulation reads the label as any species label.
  const std::string Made = FormatPreparedLabel(
      21, "1000.0", "fake0", "fake:sp7:0-950+sp11:967-1595");
  // made= comes last and holds ':' and '+' but no '/', so parsing still sees the name "fake0" and
  // abundance 1000.
  EXPECT_EQ(Made, "sp21/ab=1000.0/name=fake0/made=fake:sp7:0-950+sp11:967-1595");
  EXPECT_EQ(GetMadeFromLabel(Made), "fake:sp7:0-950+sp11:967-1595");
  EXPECT_EQ(Parse(Made).Name, "fake0");
  EXPECT_EQ(Parse(Made).Ab, 1000.0f);
}

}  // namespace
