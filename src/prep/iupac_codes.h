// Ambiguity codes in references (R, Y, S, W, K, M, B, D, H, V, N). A read
// of a species that keeps one gets an N there at the lowest quality, which
// no real run writes; --prepare resolves each code to one base it allows,
// so the species is one real strain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "seq/seqdb.h"

// The bases a code allows in the order A C G T, upper case; empty for a
// letter that is no ambiguity code (a base, a gap, anything else).
const char *BasesOfIupacCode(char Code);

// One code resolved: 0-based position, the code and the base, both in the
// record's case.
struct ResolvedCode {
  unsigned Pos = 0;
  char Code = 0;
  char Base = 0;
};

// The map's text for one species: "<1-based position>:<code>><base>" per
// code, comma-separated, in position order; "." for none.
std::string FormatResolvedCodes(const std::vector<ResolvedCode> &Codes);

// Resolves every code of the records Kept in DB in place, in the order of
// Kept and along each record, each base drawn as Draw % (allowed bases)
// from a generator of its own seeded from RandSeed, so the rest of the
// run's draws stay as they were. Returns what was done, per entry of Kept.
std::vector<std::vector<ResolvedCode>> ResolveIupacCodes(
    SeqDB &DB, const std::vector<unsigned> &Kept, uint32_t RandSeed);
