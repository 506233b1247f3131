/*
 * Cuts labels into fields and builds label text: readers walk "/"-separated fields, writers
 * produce the same notations, and the range functions clip a chimera's segments to a window of its
 * positions. Chimera positions are never written into labels; readers and AppendSegs rebuild them
 * by adding up segment lengths in order.
 */
#include "sim/labels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "seq/seqdb.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "mivra_main";

// The range checks name the species table as they always have, whichever
// table the caller passed in: their texts are what a user reports.
#define assert_text(e, text) \
  ((e) ? (void)0 : AssertFailed(kAssertModule, (text), __LINE__))

namespace {

bool StartsWith(const std::string &text, const char *prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

// Decimal digits from the third character up to the first '/' or the end.
// Unsigned 32-bit arithmetic: the value wraps, as labels never hold numbers
// that large in practice and the wrap keeps the reading total.
unsigned ReadId(const std::string &Label) {
  unsigned Id = 0;
  // Starts after the two-letter "sp" or "ch" prefix: "sp12/ab=3" gives 12, and "sp/ab=3", with no
  // digits, gives 0 without dying.
  for (size_t i = 2; i < Label.size() && Label[i] != '/'; ++i) {
    char c = Label[i];
    if (c < '0' || c > '9') Die("Invalid label, id not integer: %s", Label.c_str());
    Id = Id * 10u + unsigned(c - '0');
  }
  return Id;
}

// The C conversion of the text after "ab=": leading white space skipped,
// longest valid prefix, 0 when none, rounded to float.
float ReadAb(const std::string &Field) {
  // Skips the three letters of "ab="; callers check that prefix first. "ab=0.25" gives 0.25.
  return float(strtod(Field.c_str() + 3, nullptr));
}

// A segment field "sp%u:%u-%u" at chimera position ChPos.
Seg ReadSeg(const std::string &Field, unsigned ChPos) {
  unsigned SpecIndex = 0, Lo = 0, Hi = 0;
  if (sscanf(Field.c_str(), "sp%u:%u-%u", &SpecIndex, &Lo, &Hi) != 3)
    Die("Invalid seg: '%s'", Field.c_str());
  // Hi is inclusive, hence the +1: "sp4:100-249" at ChPos 100 gives Seg{4, 100, 100, 150}. Text
  // after the third number is not checked.
  return Seg{SpecIndex, ChPos, Lo, Hi - Lo + 1u};
}

}  // namespace

void ParseLabel(const std::string &Label, bool &IsSpecies, unsigned &Id,
                std::string &Name, float &Ab, std::vector<Seg> &Segs) {
  Segs.clear();
  Ab = -1.0f;
  if (StartsWith(Label, "sp"))
    IsSpecies = true;
  else if (StartsWith(Label, "ch"))
    IsSpecies = false;
  else
    Die("Invalid label, must start with sp or ch: %s", Label.c_str());
  Id = ReadId(Label);

  unsigned ChPos = 0;
  // Field 0 holds the id and is skipped. Fields matching none of the prefixes, such as "N=" and
  // "top=", are passed over; a repeated "ab=" keeps the last value.
  WalkLabelFields(Label, 1, [&](const std::string &Field) {
    if (StartsWith(Field, "ab=")) {
      Ab = ReadAb(Field);
    } else if (StartsWith(Field, "sp")) {
      if (IsSpecies) Die("Seg field invalid in species: %s", Label.c_str());
      Segs.push_back(ReadSeg(Field, ChPos));
      // Segments lie back to back in label order, so each ChPos is the sum of the lengths before
      // it.
      ChPos += Segs.back().Length;
    } else if (StartsWith(Field, "name=")) {
      if (!IsSpecies)
        Die("Name field invalid in chimera label: %s", Label.c_str());
      Name = Field.substr(5);
    }
    return true;
  });
  if (Ab <= 0.0f) Die("Missing or invalid abundance field: %s", Label.c_str());
}

void ParseSpeciesLabel(const std::string &Label, unsigned &Id,
                       std::string &Name, float &Ab) {
  Ab = -1.0f;
  if (!StartsWith(Label, "sp"))
    Die("Invalid species label, must start with sp %s", Label.c_str());
  Id = ReadId(Label);
  // No abundance check here and segment fields are ignored, so a label without "ab=" reaches the
  // caller with -1.
  WalkLabelFields(Label, 1, [&](const std::string &Field) {
    if (StartsWith(Field, "ab="))
      Ab = ReadAb(Field);
    else if (StartsWith(Field, "name="))
      Name = Field.substr(5);
    return true;
  });
}

float GetAbFromLabel(const std::string &Label) {
  float Ab = 0.0f;
  WalkLabelFields(Label, 0, [&](const std::string &Field) {
    if (!StartsWith(Field, "ab=")) return true;
    Ab = ReadAb(Field);
    return false;
  });
  return Ab;
}

ParsedLabel ParseLabel(const std::string &Label) {
  ParsedLabel P;
  ParseLabel(Label, P.IsSpecies, P.Id, P.Name, P.Ab, P.Segs);
  return P;
}

std::string FormatSeg(unsigned SpecIndex, unsigned Lo, unsigned Hi) {
  char Text[40];
  snprintf(Text, sizeof Text, "sp%u:%u-%u", SpecIndex, Lo, Hi);
  return Text;
}

std::string FormatSegs(const std::vector<Seg> &Segs) {
  std::string Text;
  for (const Seg &S : Segs) {
    if (!Text.empty()) Text += '/';
    // Hi is written inclusive and ChPos is dropped, the inverse of ReadSeg: Seg{4, 100, 100, 150}
    // gives "sp4:100-249".
    Text += FormatSeg(S.SpecIndex, S.SpecPos, S.SpecPos + S.Length - 1u);
  }
  return Text;
}

std::string FormatChimeraLabel(unsigned Chix, float ChAb,
                               const std::string &SegsText) {
  char Head[64];
  // Chix 7 and ChAb 0.25 with "sp0:0-99/sp4:100-249" give "ch7/ab=0.25/sp0:0-99/sp4:100-249";
  // "%.3g" keeps three significant digits.
  snprintf(Head, sizeof Head, "ch%u/ab=%.3g/", Chix, double(ChAb));
  return Head + SegsText;
}

std::string FormatChimeraLabelSuffix(unsigned N, unsigned TopSpecies,
                                     float Top) {
  char Suffix[128];
  snprintf(Suffix, sizeof Suffix, "/N=%u/top=sp%u:%.1f%%", N, TopSpecies,
           double(Top));
  return Suffix;
}

std::string FormatSpeciesLabel(unsigned Id, float Ab, const std::string &Name) {
  char Head[128];
  snprintf(Head, sizeof Head, "sp%u/ab=%.1f/name=", Id, double(Ab));
  return Head + Name;
}

std::string FormatShortLabel(bool IsSpecies, unsigned Id) {
  // 13 bytes hold two letters, the ten digits of the largest unsigned and a NUL. The chimera
  // prefix here is "Ch", not the "ch" of labels.
  char Text[13];
  snprintf(Text, sizeof Text, IsSpecies ? "sp%u" : "Ch%u", Id);
  return Text;
}

void GetShortLabel(const std::string &Label, char Buffer[13]) {
  const ParsedLabel P = ParseLabel(Label);
  snprintf(Buffer, 13, "%s", FormatShortLabel(P.IsSpecies, P.Id).c_str());
}

namespace {

// The species table is looked at only for segments inside the range.
void ClipRangeSegs(const std::vector<Seg> &Segs, unsigned Lo, unsigned Hi,
                   const SeqDB *SpeciesDBPtr, std::vector<Seg> &Out) {
  Out.clear();
  unsigned ChPos = 0;
  for (const Seg &S : Segs) {
    // Segments come in chimera order, so the first one starting past Hi ends the walk; those
    // ending before Lo are skipped.
    if (S.ChPos > Hi) break;
    unsigned ChHi = S.ChPos + S.Length - 1u;
    if (ChHi < Lo) continue;
    const SeqDB &SpeciesDB = *SpeciesDBPtr;
    unsigned SeqIndex = S.SpecIndex;
    unsigned SpecLo = S.SpecPos;
    unsigned SpecHi = S.SpecPos + S.Length - 1u;
    assert_text(SeqIndex < SpeciesDB.GetSeqCount(),
                "SeqIndex < g_ptrSpeciesDB->GetSeqCount()");
    asserta(SpecLo <= SpecHi);
    assert_text(SpecHi < SpeciesDB.GetSeqLength(SeqIndex),
                "SpecHi < g_ptrSpeciesDB->GetSeqLength(SeqIndex)");
    // With sp0:0-99 at ChPos 0 and sp4:100-249 at ChPos 100, Lo 50 and Hi 149: the first becomes
    // Seg{0, 0, 50, 50}, the second keeps SpecLo 100 and trims SpecHi by 100 to 149, giving Seg{4,
    // 50, 100, 50}, or "sp0:50-99/sp4:100-149".
    if (Lo > S.ChPos) SpecLo += Lo - S.ChPos;
    if (Hi < ChHi) SpecHi -= ChHi - Hi;
    asserta(SpecLo <= SpecHi);
    assert_text(SpecHi < SpeciesDB.GetSeqLength(SeqIndex),
                "SpecHi < g_ptrSpeciesDB->GetSeqLength(SeqIndex)");
    Out.push_back(Seg{SeqIndex, ChPos, SpecLo, SpecHi - SpecLo + 1u});
    ChPos += SpecHi - SpecLo + 1u;
  }
}

}  // namespace

void GetChimeraRangeSegs(const std::vector<Seg> &Segs, unsigned Lo,
                         unsigned Hi, const SeqDB &SpeciesDB,
                         std::vector<Seg> &Out) {
  ClipRangeSegs(Segs, Lo, Hi, &SpeciesDB, Out);
}

void GetChimeraRangeSegs(const std::vector<Seg> &Segs, unsigned Lo,
                         unsigned Hi, const SeqDB &SpeciesDB,
                         std::string &Out) {
  std::vector<Seg> Clipped;
  ClipRangeSegs(Segs, Lo, Hi, &SpeciesDB, Clipped);
  Out = FormatSegs(Clipped);
}

void AppendSegs(std::vector<Seg> &Segs, const std::vector<Seg> &Add) {
  // Each added segment gets a fresh ChPos after the current last one, and Add's own ChPos values
  // are ignored: a 50-letter segment appended after one at ChPos 100 of length 150 lands at 250.
  unsigned ChPos = Segs.empty() ? 0u : Segs.back().ChPos + Segs.back().Length;
  for (const Seg &S : Add) {
    Segs.push_back(Seg{S.SpecIndex, ChPos, S.SpecPos, S.Length});
    ChPos += S.Length;
  }
}
