// Differences between two sequences: the fewest substitutions, insertions
// and deletions that turn one into the other (unit-cost edit distance).
// Scoring after denoising asks, for a sequence no record has exactly,
// whether some record lies within a few differences; a band around the
// diagonal answers that in time linear in the length.
#pragma once

#include <string_view>

namespace score {

// The edit distance when it is at most `max_diffs`, otherwise max_diffs + 1.
// Only cells within max_diffs of the diagonal are computed, and the scan
// stops as soon as every cell of a row is past max_diffs. Letters are
// compared as they are (callers give upper case). MIVRA_REFERENCE=1 makes
// it the plain distance, capped the same way.
unsigned EditDistanceWithin(std::string_view a, std::string_view b,
                            unsigned max_diffs);

// The banded computation alone, and the plain one: every cell of the
// (|a|+1) x (|b|+1) table, the reference the band is tested against.
unsigned BandedEditDistance(std::string_view a, std::string_view b,
                            unsigned max_diffs);
unsigned PlainEditDistance(std::string_view a, std::string_view b);

}  // namespace score
