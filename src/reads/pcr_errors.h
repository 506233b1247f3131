// PCR point errors: the molecules a record's reads came from, after the
// amplification copied them with errors. An error made in one cycle is
// inherited by every later copy of that molecule, so it reaches every read
// drawn from those copies: a real low-abundance variant, not a read error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reads/reads_random.h"

namespace reads {

// The record's reads come from this many starting molecules, amplified
// independently: an early error then reaches about 1 / (2 x this) of the
// record's reads rather than half of them.
constexpr unsigned kStartingMolecules = 100;

struct PcrVariant {
  // Substitutions in the order they happened: (position, new letter); a
  // later one at the same position overrides the earlier.
  std::vector<std::pair<uint32_t, char>> changes;
  uint64_t reads = 0;
};

// Splits `reads` reads of a record of `length` letters among molecule
// variants. Each molecule's reads split between its two strands at every
// cycle (Binomial(m, 1/2) stay on the template, the rest on the new copy);
// a new copy gains Binomial(length, rate) substitutions at uniform
// positions, each to one of the three other letters. The error-free
// variant, when it has reads, comes first; the counts add up to `reads`.
// A read's molecule thus carries on average rate x length x cycles / 2
// errors.
//
// With a `spectrum` (16 values, row: the letter A C G T, column: the letter
// it becomes), a base of letter X becomes Y with chance rate x
// spectrum[4X + Y] per copy instead: a polymerase's measured spectrum.
// Without one the draws are as above.
std::vector<PcrVariant> PcrVariants(std::string_view record, uint64_t reads,
                                    double rate, unsigned cycles,
                                    ReadRandom &random,
                                    const std::vector<double> *spectrum = nullptr);

// `record` with the variant's changes applied; `subs` gets the number of
// positions whose letter differs from the record's.
void ApplyVariant(std::string_view record, const PcrVariant &variant,
                  std::string &molecule, unsigned &subs);

}  // namespace reads
