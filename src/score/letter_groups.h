// Truth rows with the same letters. A detector judges sequences, not the
// records that carry them: records with the same letters are one sequence
// to it, and are scored once, as one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "truth/truth_table.h"

namespace score {

class LetterGroups {
 public:
  static constexpr size_t kNone = SIZE_MAX;

  // Groups `rows` (indices into `truth`, ascending) by their letters, which
  // the truth holds in upper case. Groups are numbered in the order of
  // their first row.
  LetterGroups(const std::vector<truth::TruthRow> &truth,
               const std::vector<size_t> &rows);

  size_t Count() const { return members_.size(); }
  // The group of `row`, or kNone when it was not among the rows grouped.
  size_t GroupOf(size_t row) const;
  // Its rows, ascending.
  const std::vector<size_t> &Members(size_t group) const {
    return members_[group];
  }
  // The row that stands for the group in the score: its first species, for
  // a sequence some species has is that species (a chimera identical to it
  // cannot be told from it); otherwise its first row.
  size_t Representative(size_t group) const { return representative_[group]; }

 private:
  std::vector<size_t> group_of_;  // by truth row
  std::vector<std::vector<size_t>> members_;
  std::vector<size_t> representative_;
};

}  // namespace score
