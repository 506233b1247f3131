#include "score/letter_groups.h"

#include <string_view>
#include <unordered_map>

#include "util/log.h"

static constexpr const char *kAssertModule = "letter_groups";

namespace score {

LetterGroups::LetterGroups(const std::vector<truth::TruthRow> &truth,
                           const std::vector<size_t> &rows)
    : group_of_(truth.size(), kNone) {
  // Views of the truth's own letters: no copy of the largest column.
  std::unordered_map<std::string_view, size_t> by_letters;
  by_letters.reserve(rows.size());
  for (size_t row : rows) {
    // A truth read without its letters would put every row in one group.
    asserta(truth[row].sequence.size() == truth[row].length);
    const auto [at, added] =
        by_letters.emplace(truth[row].sequence, members_.size());
    if (added) {
      members_.emplace_back();
      representative_.push_back(row);
    }
    const size_t group = at->second;
    group_of_[row] = group;
    members_[group].push_back(row);
    size_t &representative = representative_[group];
    if (truth[representative].kind != truth::TruthKind::kSpecies &&
        truth[row].kind == truth::TruthKind::kSpecies)
      representative = row;
  }
}

size_t LetterGroups::GroupOf(size_t row) const {
  return row < group_of_.size() ? group_of_[row] : kNone;
}

}  // namespace score
