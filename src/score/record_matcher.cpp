/*
 * Matches a sequence to a truth record by a hash lookup on its exact letters. Failing that, it
 * scans the records sorted by length, comparing only those whose length could lie within
 * `max_diffs` edits.
 */
#include "score/record_matcher.h"

#include <algorithm>

#include "score/edit_distance.h"

namespace score {

namespace {

unsigned ReadsOf(const truth::TruthRow &row) { return row.reads.value_or(0); }

}  // namespace

RecordMatcher::RecordMatcher(const std::vector<truth::TruthRow> &truth,
                             const std::vector<size_t> &rows)
    : truth_(truth), by_length_(rows) {
  exact_.reserve(rows.size());
  // The keys are views into `truth`'s letters, so `truth` must outlive the matcher unchanged.
  for (size_t row : rows) exact_.emplace(truth[row].sequence, row);
  std::stable_sort(by_length_.begin(), by_length_.end(),
                   [&truth](size_t a, size_t b) {
                     return truth[a].sequence.size() < truth[b].sequence.size();
                   });
}

RecordMatch RecordMatcher::Match(std::string_view letters,
                                 unsigned max_diffs) const {
  RecordMatch best;
  const auto exact = exact_.find(letters);
  if (exact != exact_.end()) {
    best.row = exact->second;
    return best;
  }
  // Written to avoid unsigned underflow; a length difference alone costs that many edits.
  const size_t low = letters.size() > max_diffs ? letters.size() - max_diffs : 0;
  const auto first = std::lower_bound(
      by_length_.begin(), by_length_.end(), low,
      [this](size_t row, size_t length) {
        return truth_[row].sequence.size() < length;
      });
  for (auto it = first; it != by_length_.end(); ++it) {
    const std::string &record = truth_[*it].sequence;
    if (record.size() > letters.size() + max_diffs) break;
    // Past the best so far nothing can win, so the band narrows to it.
    const unsigned reach = best.Found() ? best.diffs : max_diffs;
    const unsigned diffs = EditDistanceWithin(letters, record, reach);
    // A record at exactly the best distance still passes, so the read and row tie-breaks below can
    // replace it.
    if (diffs > reach) continue;
    const bool better =
        !best.Found() || diffs < best.diffs ||
        ReadsOf(truth_[*it]) > ReadsOf(truth_[best.row]) ||
        (ReadsOf(truth_[*it]) == ReadsOf(truth_[best.row]) && *it < best.row);
    if (better) {
      best.row = *it;
      best.diffs = diffs;
    }
  }
  return best;
}

}  // namespace score
