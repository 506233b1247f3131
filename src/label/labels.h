// Species and chimera labels: the grammar below every command. A sequence's
// identity and provenance live in its label ("sp3/ab=5/name=Foo",
// "ch7/ab=0.25/sp0:0-99/sp4:100-249/..."); every label text the program
// writes is formatted here (the simulation's, and the species labels
// --prepare writes), and every label it reads is cut into fields by the one
// walker below. The names are the design's.
#pragma once

#include <string>
#include <vector>

// One stretch of a species inside a chimera.
struct Seg {
  unsigned SpecIndex;  // species record index
  unsigned ChPos;      // first letter in the chimera
  unsigned SpecPos;    // first letter in the species
  unsigned Length;     // letters
};

// ---- Reading ------------------------------------------------------------

// Calls Visit(Field) for the "/"-separated fields of Label from field
// number First on, cut as Split cuts them: two "/" in a row give an empty
// field, an empty field after a final "/" is dropped. Stops early when
// Visit returns false.
template <class Visitor>
void WalkLabelFields(const std::string &Label, unsigned First, Visitor Visit) {
  std::string Field;
  unsigned Number = 0;
  for (char c : Label) {
    if (c != '/') {
      Field += c;
      continue;
    }
    if (Number++ >= First && !Visit(Field)) return;
    Field.clear();
  }
  if (!Field.empty() && Number >= First) Visit(Field);
}

// Full parser; dies on any violation of the label grammar and on an
// abundance that is missing or not above 0. Name is assigned only when a
// "name=" field is present.
void ParseLabel(const std::string &Label, bool &IsSpecies, unsigned &Id,
                std::string &Name, float &Ab, std::vector<Seg> &Segs);

// The full parser's results in one record.
struct ParsedLabel {
  bool IsSpecies = false;
  unsigned Id = 0;
  std::string Name;
  float Ab = 0.0f;
  std::vector<Seg> Segs;
};
ParsedLabel ParseLabel(const std::string &Label);

// Species-only parser for the final output: Ab stays -1 without "ab=".
void ParseSpeciesLabel(const std::string &Label, unsigned &Id,
                       std::string &Name, float &Ab);

// The text of the first "ab=" field of any field (field 0 included), as
// written there; "" when there is none.
std::string GetAbTextFromLabel(const std::string &Label);
// That text read as the design reads an abundance: the C conversion
// (leading white space skipped, the longest valid prefix, 0 when none),
// unchecked. As a float for the simulation, as a double for the report,
// which shows the value the label states.
float GetAbFromLabel(const std::string &Label);
double GetAbValueFromLabel(const std::string &Label);
// The text of a species label's "made=" field (after field 0), "" when
// there is none: --prepare --fake_models and --variants write it.
std::string GetMadeFromLabel(const std::string &Label);
// The text of a species label's "primer_diffs=" field, "F,R": the
// substitutions of the forward and reverse primer sites of an amplicon
// --prepare --primers cut with --primer_maxdiffs; "" when there is none
// (written only when a site differs).
std::string GetPrimerDiffsFromLabel(const std::string &Label);

// ---- Writing ------------------------------------------------------------

// "sp%u:%u-%u": letters Lo..Hi (both included) of species SpecIndex.
std::string FormatSeg(unsigned SpecIndex, unsigned Lo, unsigned Hi);
// Segments in order, each in segment notation, joined by "/".
std::string FormatSegs(const std::vector<Seg> &Segs);
// A chimera's label as built: "ch%u/ab=%.3g/" and its segment text.
std::string FormatChimeraLabel(unsigned Chix, float ChAb,
                               const std::string &SegsText);
// What scoring appends to it: "/N=%u/top=sp%u:%.1f%%".
std::string FormatChimeraLabelSuffix(unsigned N, unsigned TopSpecies,
                                     float Top);
// A species in the final output: "sp%u/ab=%.1f/name=" and the name.
std::string FormatSpeciesLabel(unsigned Id, float Ab, const std::string &Name);
// A species as --prepare writes it: "sp%u/ab=" AbText "/name=" Name, the
// abundance already formatted by the caller; a species --prepare made
// (a fake model or a variant) ends in "/made=" Made, what it was made from;
// an amplicon whose primer sites differ from the primers has
// "/primer_diffs=" PrimerDiffs after its name.
std::string FormatPreparedLabel(unsigned Id, const std::string &AbText,
                                const std::string &Name,
                                const std::string &Made = "",
                                const std::string &PrimerDiffs = "");
// Text made fit for a "name=" field: '/' separates label fields, so each
// one becomes '_'.
std::string NameFieldText(const std::string &Text);
// Short name of the trace table: "sp%u" or "Ch%u".
std::string FormatShortLabel(bool IsSpecies, unsigned Id);

// "sp%u" or "Ch%u" of a label (at most 12 characters and a NUL in Buffer).
void GetShortLabel(const std::string &Label, char Buffer[13]);
