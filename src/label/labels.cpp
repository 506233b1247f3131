/*
 * Parses and formats the "/"-separated labels of species and chimeras: "sp" or "ch" and a decimal
 * id, then fields such as ab=, name=, primer_diffs=, made= and, in chimeras, segments "spI:Lo-Hi".
 * The parsers pass each field to WalkLabelFields and pick out the ones they know by prefix; a bad
 * kind, id, segment or abundance ends the run through Die. The formatters write the same prefixes
 * and segment form.
 */
#include "label/labels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "label/label_fields.h"
#include "util/log.h"

namespace {

constexpr const char *kNameField = "name=";
constexpr const char *kMadeField = "made=";
constexpr const char *kPrimerDiffsField = "primer_diffs=";

// A text shorter than the prefix compares unequal; position 0 is always in range, so nothing
// throws.
bool StartsWith(const std::string &text, const char *prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

// Decimal digits from the third character up to the first '/' or the end.
// Unsigned 32-bit arithmetic: the value wraps, as labels never hold numbers
// that large in practice and the wrap keeps the reading total.
unsigned ReadId(const std::string &Label) {
  unsigned Id = 0;
  // Starts at index 2, past "sp" or "ch": "sp12/ab=3" reads 12, and "sp" alone reads 0 without an
  // error.
  for (size_t i = 2; i < Label.size() && Label[i] != '/'; ++i) {
    char c = Label[i];
    if (c < '0' || c > '9') Die("Invalid label, id not integer: %s", Label.c_str());
    Id = Id * 10u + unsigned(c - '0');
  }
  return Id;
}

// The C conversion of the text after "ab=": leading white space skipped,
// longest valid prefix, 0 when none. The design's reading of an abundance,
// kept as it is: a label is not a table a user types.
double ReadAbText(const char *Text) { return strtod(Text, nullptr); }

// The caller has already checked the "ab=" prefix, so the offset stays inside the string.
float ReadAb(const std::string &Field) {
  return float(ReadAbText(Field.c_str() + strlen(kAbundanceFieldPrefix)));
}

// A segment field "sp%u:%u-%u" at chimera position ChPos.
Seg ReadSeg(const std::string &Field, unsigned ChPos) {
  unsigned SpecIndex = 0, Lo = 0, Hi = 0;
  // All three numbers must be read; Length is inclusive, so "sp2:10-19" spans 10 to 19, length 10.
  if (sscanf(Field.c_str(), "sp%u:%u-%u", &SpecIndex, &Lo, &Hi) != 3)
    Die("Invalid seg: '%s'", Field.c_str());
  return Seg{SpecIndex, ChPos, Lo, Hi - Lo + 1u};
}

}  // namespace

void ParseLabel(const std::string &Label, bool &IsSpecies, unsigned &Id,
                std::string &Name, float &Ab, std::vector<Seg> &Segs) {
  Segs.clear();
  // A label with no ab= field keeps -1 and fails the check after the walk.
  Ab = -1.0f;
  if (StartsWith(Label, kSpeciesPrefix))
    IsSpecies = true;
  else if (StartsWith(Label, kChimeraPrefix))
    IsSpecies = false;
  else
    Die("Invalid label, must start with sp or ch: %s", Label.c_str());
  Id = ReadId(Label);

  // Segments lie end to end in field order: lengths 10 then 15 start at chimera positions 0 and
  // 10.
  unsigned ChPos = 0;
  WalkLabelFields(Label, 1, [&](const std::string &Field) {
    if (StartsWith(Field, kAbundanceFieldPrefix)) {
      Ab = ReadAb(Field);
    } else if (StartsWith(Field, kSpeciesPrefix)) {
      if (IsSpecies) Die("Seg field invalid in species: %s", Label.c_str());
      Segs.push_back(ReadSeg(Field, ChPos));
      ChPos += Segs.back().Length;
    } else if (StartsWith(Field, kNameField)) {
      if (!IsSpecies)
        Die("Name field invalid in chimera label: %s", Label.c_str());
      Name = Field.substr(strlen(kNameField));
    }
    return true;
  });
  // Zero or negative is treated as missing: "ab=0" or "ab=x" (strtod gives 0) is fatal.
  if (Ab <= 0.0f) Die("Missing or invalid abundance field: %s", Label.c_str());
}

void ParseSpeciesLabel(const std::string &Label, unsigned &Id,
                       std::string &Name, float &Ab) {
  // No abundance check here: without an ab= field the caller gets -1, and Name keeps the value
  // passed in when there is no name= field.
  Ab = -1.0f;
  if (!StartsWith(Label, kSpeciesPrefix))
    Die("Invalid species label, must start with sp %s", Label.c_str());
  Id = ReadId(Label);
  WalkLabelFields(Label, 1, [&](const std::string &Field) {
    if (StartsWith(Field, kAbundanceFieldPrefix))
      Ab = ReadAb(Field);
    else if (StartsWith(Field, kNameField))
      Name = Field.substr(strlen(kNameField));
    return true;
  });
}

// Empty when no field starts with "ab="; GetAbValueFromLabel then reads 0 from it.
std::string GetAbTextFromLabel(const std::string &Label) {
  std::string Text;
  WalkLabelFields(Label, 0, [&Text](const std::string &Field) {
    if (!StartsWith(Field, kAbundanceFieldPrefix)) return true;
    Text = Field.substr(strlen(kAbundanceFieldPrefix));
    return false;
  });
  return Text;
}

std::string GetPrimerDiffsFromLabel(const std::string &Label) {
  std::string Text;
  WalkLabelFields(Label, 1, [&Text](const std::string &Field) {
    if (!StartsWith(Field, kPrimerDiffsField)) return true;
    Text = Field.substr(strlen(kPrimerDiffsField));
    return false;
  });
  return Text;
}

std::string GetMadeFromLabel(const std::string &Label) {
  std::string Text;
  WalkLabelFields(Label, 1, [&Text](const std::string &Field) {
    if (!StartsWith(Field, kMadeField)) return true;
    Text = Field.substr(strlen(kMadeField));
    return false;
  });
  return Text;
}

float GetAbFromLabel(const std::string &Label) {
  return float(GetAbValueFromLabel(Label));
}

double GetAbValueFromLabel(const std::string &Label) {
  return ReadAbText(GetAbTextFromLabel(Label).c_str());
}

ParsedLabel ParseLabel(const std::string &Label) {
  ParsedLabel P;
  ParseLabel(Label, P.IsSpecies, P.Id, P.Name, P.Ab, P.Segs);
  return P;
}

std::string FormatSeg(unsigned SpecIndex, unsigned Lo, unsigned Hi) {
  // 40 bytes hold "sp", ':', '-', three unsigned values of at most ten digits each and the
  // terminator.
  char Text[40];
  snprintf(Text, sizeof Text, "sp%u:%u-%u", SpecIndex, Lo, Hi);
  return Text;
}

std::string FormatSegs(const std::vector<Seg> &Segs) {
  std::string Text;
  for (const Seg &S : Segs) {
    if (!Text.empty()) Text += '/';
    // Hi is rebuilt as SpecPos + Length - 1, the inverse of ReadSeg's Hi - Lo + 1.
    Text += FormatSeg(S.SpecIndex, S.SpecPos, S.SpecPos + S.Length - 1u);
  }
  return Text;
}

std::string FormatChimeraLabel(unsigned Chix, float ChAb,
                               const std::string &SegsText) {
  char Head[64];
  // %.3g keeps three significant digits: an abundance of 1234.5 is written 1.23e+03, which
  // ReadAbText reads back.
  snprintf(Head, sizeof Head, "ch%u/ab=%.3g/", Chix, double(ChAb));
  return Head + SegsText;
}

std::string FormatChimeraLabelSuffix(unsigned N, unsigned TopSpecies,
                                     float Top) {
  char Suffix[128];
  // N 3, TopSpecies 5 and Top 42.37 give "/N=3/top=sp5:42.4%".
  snprintf(Suffix, sizeof Suffix, "/N=%u/top=sp%u:%.1f%%", N, TopSpecies,
           double(Top));
  return Suffix;
}

std::string FormatSpeciesLabel(unsigned Id, float Ab, const std::string &Name) {
  char AbText[64];
  // One decimal: an abundance of 12.345 goes into the label as "12.3".
  snprintf(AbText, sizeof AbText, "%.1f", double(Ab));
  return FormatPreparedLabel(Id, AbText, Name);
}

std::string FormatPreparedLabel(unsigned Id, const std::string &AbText,
                                const std::string &Name,
                                const std::string &Made,
                                const std::string &PrimerDiffs) {
  // The field order is fixed: Id 7, "3.0" and "x" give "sp7/ab=3.0/name=x", with primer_diffs= and
  // then made= added only when not empty.
  std::string Label = kSpeciesPrefix + std::to_string(Id) + "/" +
                      kAbundanceFieldPrefix +
                      AbText + "/" + kNameField + Name;
  if (!PrimerDiffs.empty())
    Label += std::string("/") + kPrimerDiffsField + PrimerDiffs;
  if (!Made.empty()) Label += std::string("/") + kMadeField + Made;
  return Label;
}

std::string NameFieldText(const std::string &Text) {
  std::string Name = Text;
  // A '/' inside a name would split the name= field, so each one becomes '_'.
  std::replace(Name.begin(), Name.end(), '/', '_');
  return Name;
}

std::string FormatShortLabel(bool IsSpecies, unsigned Id) {
  // 13 bytes fit the two-letter prefix, ten digits and the terminator; chimeras are written "Ch"
  // here, not the "ch" of full labels.
  char Text[13];
  snprintf(Text, sizeof Text, IsSpecies ? "sp%u" : "Ch%u", Id);
  return Text;
}

void GetShortLabel(const std::string &Label, char Buffer[13]) {
  // The whole label is parsed, so an invalid label is fatal here too; Buffer must hold 13 bytes.
  const ParsedLabel P = ParseLabel(Label);
  snprintf(Buffer, 13, "%s", FormatShortLabel(P.IsSpecies, P.Id).c_str());
}
