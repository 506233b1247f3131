// Species and chimera labels. A sequence's identity and provenance live in
// its label ("sp3/ab=5/name=Foo", "ch7/ab=0.25/sp0:0-99/sp4:100-249/...");
// every label text the program writes is formatted here, and every label it
// reads is cut into fields by the one walker below.
#pragma once

#include <string>
#include <vector>

class SeqDB;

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

// First "ab=" field of any field (field 0 included), unchecked; 0 when none.
float GetAbFromLabel(const std::string &Label);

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
// Short name of the trace table: "sp%u" or "Ch%u".
std::string FormatShortLabel(bool IsSpecies, unsigned Id);

// "sp%u" or "Ch%u" of a label (at most 12 characters and a NUL in Buffer).
void GetShortLabel(const std::string &Label, char Buffer[13]);

// ---- Ranges -------------------------------------------------------------

// The segments of chimera positions Lo..Hi (both included), clipped to the
// range, checked against the species table; ChPos counts from 0 within the
// result.
void GetChimeraRangeSegs(const std::vector<Seg> &Segs, unsigned Lo,
                         unsigned Hi, const SeqDB &SpeciesDB,
                         std::vector<Seg> &Out);
// The same as segment notation.
void GetChimeraRangeSegs(const std::vector<Seg> &Segs, unsigned Lo,
                         unsigned Hi, const SeqDB &SpeciesDB,
                         std::string &Out);

// Appends Add to Segs, continuing the running chimera position.
void AppendSegs(std::vector<Seg> &Segs, const std::vector<Seg> &Add);
