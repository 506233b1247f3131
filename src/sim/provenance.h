// Chimera provenance: ranges of a parent expressed as species segments, and
// the letter-by-letter check of a chimera against the segments it claims.
#pragma once

#include <string>
#include <vector>

#include "sim/segment_ranges.h"

class SeqDB;

// Segment notation, in species coordinates, of letters Lo..Hi of the parent
// whose label is ParentLabel (a species or a chimera), checked against
// SpeciesDB.
void GetParentRangeSegs(const std::string &ParentLabel, unsigned Lo,
                        unsigned Hi, const SeqDB &SpeciesDB, std::string &Out);
// The same segments as records; ChPos counts from 0 within the result.
void GetParentRangeSegs(const std::string &ParentLabel, unsigned Lo,
                        unsigned Hi, const SeqDB &SpeciesDB,
                        std::vector<Seg> &Out);

// Dies unless every segment of Label matches ChSeq letter for letter in DB.
// SegCount receives the number of segments (0 for a species label).
void ValidateChimera(const std::string &Label, const char *ChSeq, unsigned ChL,
                     unsigned &SegCount, const SeqDB &DB);
// The same check for segments already in hand.
void ValidateSegs(const std::vector<Seg> &Segs, const char *ChSeq,
                  unsigned ChL, const SeqDB &DB);
