// The segment ranges of chimeras in the simulation, checked against the
// run's species table. The label grammar itself (reading and formatting
// species and chimera labels) lives in label/labels.h, below every command.
#pragma once

#include <string>
#include <vector>

#include "label/labels.h"

class SeqDB;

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
