// Species and chimera labels. A sequence's identity and provenance live only
// in its label ("sp3/ab=5/name=Foo", "ch7/ab=0.25/sp0:0-99/sp4:100-249/...")
// and are parsed again wherever they are needed.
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

// "sp%u" or "Ch%u" (at most 12 characters and a NUL in Buffer).
void GetShortLabel(const std::string &Label, char Buffer[13]);

// Segment notation of chimera positions Lo..Hi (both included).
void GetChimeraRangeSegs(const std::vector<Seg> &Segs, unsigned Lo,
                         unsigned Hi, std::string &Out);
