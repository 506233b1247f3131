#include "score/model_runs.h"

#include <algorithm>

#include "score/edit_distance.h"

namespace score {

size_t CommonPrefix(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

size_t OneOffPrefix(std::string_view sequence, std::string_view parent) {
  const size_t common = CommonPrefix(sequence, parent);
  size_t best = common;
  if (common < sequence.size() && common < parent.size())  // substitution
    best = std::max(best, common + 1 +
                              CommonPrefix(sequence.substr(common + 1),
                                           parent.substr(common + 1)));
  if (common < parent.size())  // the parent's letter skipped
    best = std::max(best, common + CommonPrefix(sequence.substr(common),
                                                parent.substr(common + 1)));
  if (common < sequence.size())  // the sequence's letter skipped
    best = std::max(best, common + 1 +
                              CommonPrefix(sequence.substr(common + 1),
                                           parent.substr(common)));
  return best;
}

std::vector<std::string> Reversed(const std::vector<std::string_view> &sequences) {
  std::vector<std::string> reversed;
  reversed.reserve(sequences.size());
  for (std::string_view sequence : sequences)
    reversed.emplace_back(sequence.rbegin(), sequence.rend());
  return reversed;
}

bool FarEnoughForOneOff(std::string_view sequence, std::string_view parent,
                        unsigned min_distance) {
  if (min_distance == 0) return true;
  // The band alone, on every path: both searches ask this of many pairs, and
  // the plain all-pairs search with the plain distance under it took minutes
  // on a few hundred sequences. The band is tested against the plain
  // distance on its own (edit_distance_test).
  return BandedEditDistance(sequence, parent, min_distance - 1) >= min_distance;
}

}  // namespace score
