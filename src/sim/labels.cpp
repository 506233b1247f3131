#include "sim/labels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "seq/seqdb.h"
#include "sim/sim_state.h"
#include "util/log.h"
#include "util/options.h"

static constexpr const char *kAssertModule = "mivra_main";

namespace {

bool StartsWith(const std::string &text, const char *prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

// Decimal digits from the third character up to the first '/' or the end.
// Unsigned 32-bit arithmetic: the value wraps, as labels never hold numbers
// that large in practice and the wrap keeps the reading total.
unsigned ReadId(const std::string &Label) {
  unsigned Id = 0;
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
  return float(strtod(Field.c_str() + 3, nullptr));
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

  std::vector<std::string> Fields;
  Split(Label, Fields, '/');
  unsigned ChPos = 0;
  for (size_t i = 1; i < Fields.size(); ++i) {
    const std::string &Field = Fields[i];
    if (StartsWith(Field, "ab=")) {
      Ab = ReadAb(Field);
    } else if (StartsWith(Field, "sp")) {
      if (IsSpecies) Die("Seg field invalid in species: %s", Label.c_str());
      unsigned SpecIndex = 0, Lo = 0, Hi = 0;
      if (sscanf(Field.c_str(), "sp%u:%u-%u", &SpecIndex, &Lo, &Hi) != 3)
        Die("Invalid seg: '%s'", Field.c_str());
      Seg S{SpecIndex, ChPos, Lo, Hi - Lo + 1u};
      Segs.push_back(S);
      ChPos += S.Length;
    } else if (StartsWith(Field, "name=")) {
      if (!IsSpecies)
        Die("Name field invalid in chimera label: %s", Label.c_str());
      Name = Field.substr(5);
    }
  }
  if (Ab <= 0.0f) Die("Missing or invalid abundance field: %s", Label.c_str());
}

void ParseSpeciesLabel(const std::string &Label, unsigned &Id,
                       std::string &Name, float &Ab) {
  Ab = -1.0f;
  if (!StartsWith(Label, "sp"))
    Die("Invalid species label, must start with sp %s", Label.c_str());
  Id = ReadId(Label);
  std::vector<std::string> Fields;
  Split(Label, Fields, '/');
  for (size_t i = 1; i < Fields.size(); ++i) {
    const std::string &Field = Fields[i];
    if (StartsWith(Field, "ab="))
      Ab = ReadAb(Field);
    else if (StartsWith(Field, "name="))
      Name = Field.substr(5);
  }
}

float GetAbFromLabel(const std::string &Label) {
  std::vector<std::string> Fields;
  Split(Label, Fields, '/');
  for (const std::string &Field : Fields)
    if (StartsWith(Field, "ab=")) return ReadAb(Field);
  return 0.0f;
}

ParsedLabel ParseLabel(const std::string &Label) {
  ParsedLabel P;
  ParseLabel(Label, P.IsSpecies, P.Id, P.Name, P.Ab, P.Segs);
  return P;
}

void GetShortLabel(const std::string &Label, char Buffer[13]) {
  const ParsedLabel P = ParseLabel(Label);
  snprintf(Buffer, 13, P.IsSpecies ? "sp%u" : "Ch%u", P.Id);
}

void GetChimeraRangeSegs(const std::vector<Seg> &Segs, unsigned Lo,
                         unsigned Hi, std::string &Out) {
  Out.clear();
  for (const Seg &S : Segs) {
    if (S.ChPos > Hi) break;
    unsigned ChHi = S.ChPos + S.Length - 1u;
    if (ChHi < Lo) continue;
    unsigned SeqIndex = S.SpecIndex;
    unsigned SpecLo = S.SpecPos;
    unsigned SpecHi = S.SpecPos + S.Length - 1u;
    asserta(SeqIndex < g_ptrSpeciesDB->GetSeqCount());
    asserta(SpecLo <= SpecHi);
    asserta(SpecHi < g_ptrSpeciesDB->GetSeqLength(SeqIndex));
    if (Lo > S.ChPos) SpecLo += Lo - S.ChPos;
    if (Hi < ChHi) SpecHi -= ChHi - Hi;
    asserta(SpecLo <= SpecHi);
    asserta(SpecHi < g_ptrSpeciesDB->GetSeqLength(SeqIndex));
    char Text[64];
    snprintf(Text, sizeof Text, "sp%u:%u-%u", SeqIndex, SpecLo, SpecHi);
    if (!Out.empty()) Out += "/";
    Out += Text;
  }
}
