// The indexed model search. Sorted, the sequences sharing a prefix with a
// sequence lie next to it, and the common prefix only shrinks with the
// distance in the order: the parent with the longest prefix is the
// nearest parent below or above it. A one-off prefix run is a common
// prefix of some length l, one difference, and exact letters again: the
// sequences with exactly l letters in common are one block of the order,
// sorted on their letters from l on, so those that continue as needed
// are a range found by binary search.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "score/model_runs.h"
#include "score/model_search.h"

namespace score {

namespace {

// The largest abundance over ranges of ranks, to find the nearest parent.
class MaxTree {
 public:
  explicit MaxTree(const std::vector<double> &values) {
    while (size_ < values.size()) size_ *= 2;
    tree_.assign(2 * size_, -1.0);
    std::copy(values.begin(), values.end(), tree_.begin() + long(size_));
    for (size_t node = size_ - 1; node >= 1; --node)
      tree_[node] = std::max(tree_[2 * node], tree_[2 * node + 1]);
  }

  // The last index <= last with a value above threshold, or SIZE_MAX.
  size_t LastAbove(size_t last, double threshold) const {
    return Last(1, 0, size_ - 1, last, threshold);
  }
  // The first index >= first with a value above threshold, or SIZE_MAX.
  size_t FirstAbove(size_t first, double threshold) const {
    return First(1, 0, size_ - 1, first, threshold);
  }

 private:
  size_t Last(size_t node, size_t low, size_t high, size_t last,
              double threshold) const {
    if (low > last || !(tree_[node] > threshold)) return SIZE_MAX;
    if (low == high) return low;
    const size_t middle = (low + high) / 2;
    const size_t found = Last(2 * node + 1, middle + 1, high, last, threshold);
    return found != SIZE_MAX ? found
                             : Last(2 * node, low, middle, last, threshold);
  }
  size_t First(size_t node, size_t low, size_t high, size_t first,
               double threshold) const {
    if (high < first || !(tree_[node] > threshold)) return SIZE_MAX;
    if (low == high) return low;
    const size_t middle = (low + high) / 2;
    const size_t found = First(2 * node, low, middle, first, threshold);
    return found != SIZE_MAX
               ? found
               : First(2 * node + 1, middle + 1, high, first, threshold);
  }

  size_t size_ = 1;
  std::vector<double> tree_;
};

// Whether any value in a range of ranks is above a threshold, in one
// look-up: the largest value over every power-of-two span.
class RangeMax {
 public:
  explicit RangeMax(const std::vector<double> &values) {
    levels_.push_back(values);
    for (size_t span = 2; span <= values.size(); span *= 2) {
      const std::vector<double> &half = levels_.back();
      std::vector<double> level(values.size() - span + 1);
      for (size_t i = 0; i < level.size(); ++i)
        level[i] = std::max(half[i], half[i + span / 2]);
      levels_.push_back(std::move(level));
    }
  }

  // The largest value in [begin, end); end > begin.
  double Max(size_t begin, size_t end) const {
    size_t level = 0;
    while (size_t(2) << level <= end - begin) ++level;
    return std::max(levels_[level][begin], levels_[level][end - (size_t(1) << level)]);
  }

 private:
  std::vector<std::vector<double>> levels_;
};

// Letters equal in both from `from` on, counted from 0: eight letters a
// step, as the searches below compare long shared runs.
size_t MatchedFrom(std::string_view a, std::string_view b, size_t from) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = from;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

class IndexedSide : public ModelSide {
 public:
  IndexedSide(std::vector<std::string_view> letters,
              const std::vector<double> &abundance, unsigned min_distance)
      : letters_(std::move(letters)),
        abundance_(abundance),
        min_distance_(min_distance),
        order_(letters_.size()),
        rank_(letters_.size()),
        ranked_(Ranked()),
        by_rank_(ranked_),
        range_max_(ranked_) {
    BuildBlocks();
  }

  ParentRun BestExact(size_t s, double threshold) const override {
    const size_t r = rank_[s];
    const size_t below = r == 0 ? SIZE_MAX : by_rank_.LastAbove(r - 1, threshold);
    const size_t above = by_rank_.FirstAbove(r + 1, threshold);
    const long below_run = RunAt(s, below), above_run = RunAt(s, above);
    if (below != SIZE_MAX && below_run >= above_run)
      return {order_[below], size_t(below_run)};
    if (above == SIZE_MAX) return {};
    return {order_[above], size_t(above_run)};
  }

  // Outward from the sequence, the parents in order of their common
  // prefix, skipping those too near; near ones are few.
  ParentRun BestFarExact(size_t s, double threshold) const override {
    const size_t r = rank_[s];
    size_t below = r == 0 ? SIZE_MAX : by_rank_.LastAbove(r - 1, threshold);
    size_t above = by_rank_.FirstAbove(r + 1, threshold);
    while (below != SIZE_MAX || above != SIZE_MAX) {
      const long below_run = RunAt(s, below), above_run = RunAt(s, above);
      const bool take_below = below != SIZE_MAX && below_run >= above_run;
      const size_t rank = take_below ? below : above;
      if (FarEnoughForOneOff(letters_[s], sorted_[rank], min_distance_))
        return {order_[rank], size_t(take_below ? below_run : above_run)};
      if (take_below)
        below = below == 0 ? SIZE_MAX : by_rank_.LastAbove(below - 1, threshold);
      else
        above = by_rank_.FirstAbove(above + 1, threshold);
    }
    return {};
  }

  ParentRun FirstOneOff(size_t s, double threshold,
                        size_t needed) const override {
    Search search{s, threshold, needed, {}};
    const size_t r = rank_[s];
    // The blocks below: common prefix lcp_[i] for ranks [previous, i).
    for (size_t i = r; i >= 1 && lcp_[i] >= 0;) {
      const size_t start = previous_smaller_[i];
      SearchBlock(search, start, i, size_t(lcp_[i]));
      i = start;
    }
    for (size_t i = r + 1; i < letters_.size();) {
      const size_t end = next_smaller_[i];
      SearchBlock(search, i, end, size_t(lcp_[i]));
      i = end;
    }
    return search.found;
  }

 private:
  struct Search {
    size_t s;
    double threshold;
    size_t needed;
    ParentRun found;
  };

  // The common prefix of the sequence and the one at `rank`; -1 for none.
  long RunAt(size_t s, size_t rank) const {
    return rank == SIZE_MAX
               ? -1L
               : long(CommonPrefix(letters_[s], sorted_[rank]));
  }

  std::vector<double> Ranked() {
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
      return letters_[a] < letters_[b];
    });
    std::vector<double> ranked(order_.size());
    sorted_.resize(order_.size());
    for (size_t rank = 0; rank < order_.size(); ++rank) {
      rank_[order_[rank]] = rank;
      sorted_[rank] = letters_[order_[rank]];
      ranked[rank] = abundance_[order_[rank]];
    }
    return ranked;
  }

  // lcp_[i]: the common prefix of ranks i - 1 and i, -1 at both ends; and
  // for each rank the nearest rank on either side with a smaller one.
  void BuildBlocks() {
    const size_t n = letters_.size();
    lcp_.assign(n + 1, -1);
    for (size_t i = 1; i < n; ++i)
      lcp_[i] = long(CommonPrefix(sorted_[i - 1], sorted_[i]));
    previous_smaller_.assign(n + 1, 0);
    next_smaller_.assign(n + 1, n);
    std::vector<size_t> stack;
    for (size_t i = 0; i <= n; ++i) {
      while (!stack.empty() && lcp_[stack.back()] >= lcp_[i]) stack.pop_back();
      previous_smaller_[i] = stack.empty() ? 0 : stack.back();
      stack.push_back(i);
    }
    stack.clear();
    for (size_t i = n + 1; i-- > 0;) {
      while (!stack.empty() && lcp_[stack.back()] >= lcp_[i]) stack.pop_back();
      next_smaller_[i] = stack.empty() ? n : stack.back();
      stack.push_back(i);
    }
  }

  // The ranks in [begin, end), sharing their first `offset` letters and
  // sorted on the letters from there, whose letters from `offset` start
  // with `prefix`. The binary search skips the letters both bounds are
  // known to share with `prefix`; the matches then run on while the next
  // rank shares all those letters with the one before.
  std::pair<size_t, size_t> WithPrefix(size_t begin, size_t end, size_t offset,
                                       std::string_view prefix) const {
    const auto key = [&](size_t rank) {
      return sorted_[rank].substr(offset, prefix.size());
    };
    size_t low = begin, high = end, low_shared = 0, high_shared = 0;
    while (low < high) {
      const size_t middle = (low + high) / 2;
      const std::string_view at = key(middle);
      const size_t shared =
          MatchedFrom(at, prefix, std::min(low_shared, high_shared));
      if (shared < prefix.size() &&
          (shared == at.size() || at[shared] < prefix[shared])) {
        low = middle + 1;
        low_shared = shared;
      } else {
        high = middle;
        high_shared = shared;
      }
    }
    if (low == end || MatchedFrom(key(low), prefix, 0) < prefix.size())
      return {low, low};
    size_t upper = low + 1;
    while (upper < end && lcp_[upper] >= long(offset + prefix.size())) ++upper;
    return {low, upper};
  }

  // The ranks [begin, end) share exactly `common` letters with the
  // sequence: those a one-off run can carry to `needed` letters.
  void SearchBlock(Search &search, size_t begin, size_t end,
                   size_t common) const {
    if (common >= search.needed) return;  // no parent has that long a prefix
    if (!HasParent(begin, end, search.threshold)) return;
    const std::string_view sequence = letters_[search.s];
    const size_t needed = search.needed;
    // With the sequence's letter at `common` skipped and nothing left to
    // match, every parent of the block reaches the run.
    if (needed == common + 1) {
      Consider(search, {begin, end});
      return;
    }
    // A parent that ends at `common` sorts first; the others by their
    // letter there, then by the letters after it.
    while (begin < end && sorted_[begin].size() == common) ++begin;
    const std::string_view after = sequence.substr(common + 1, needed - common - 1);
    while (begin < end) {
      const char letter = sorted_[begin][common];
      size_t group_end = begin + 1, top = end;
      while (group_end < top) {
        const size_t middle = (group_end + top) / 2;
        if (sorted_[middle][common] == letter) group_end = middle + 1;
        else top = middle;
      }
      if (HasParent(begin, group_end, search.threshold)) {
        // Substituted, or the parent's letter skipped.
        Consider(search, WithPrefix(begin, group_end, common + 1, after));
        Consider(search, WithPrefix(begin, group_end, common + 1,
                                    sequence.substr(common, needed - common)));
        // The sequence's letter skipped: the parent's letter there is the
        // sequence's next one.
        if (letter == sequence[common + 1])
          Consider(search, WithPrefix(begin, group_end, common + 1,
                                      after.substr(1)));
      }
      begin = group_end;
    }
  }

  bool HasParent(size_t begin, size_t end, double threshold) const {
    return begin < end && range_max_.Max(begin, end) > threshold;
  }

  void Consider(Search &search, std::pair<size_t, size_t> ranks) const {
    const std::string_view sequence = letters_[search.s];
    for (size_t rank = ranks.first; rank < ranks.second; ++rank) {
      if (!(ranked_[rank] > search.threshold)) continue;
      const size_t p = order_[rank];
      if (p == search.s) continue;
      if (search.found.parent != SIZE_MAX && p >= search.found.parent) continue;
      const size_t run = OneOffPrefix(sequence, letters_[p]);
      if (run >= search.needed &&
          FarEnoughForOneOff(sequence, letters_[p], min_distance_))
        search.found = {p, run};
    }
  }

  std::vector<std::string_view> letters_;
  const std::vector<double> &abundance_;
  unsigned min_distance_;
  std::vector<size_t> order_, rank_;
  std::vector<std::string_view> sorted_;  // the letters by rank
  std::vector<double> ranked_;  // abundance by rank
  MaxTree by_rank_;
  RangeMax range_max_;
  std::vector<long> lcp_;
  std::vector<size_t> previous_smaller_, next_smaller_;
};

std::vector<std::string_view> Views(const std::vector<std::string> &strings) {
  return std::vector<std::string_view>(strings.begin(), strings.end());
}

}  // namespace

std::vector<SequenceModel> FindModelsIndexed(
    const std::vector<std::string_view> &sequences,
    const std::vector<double> &abundance, const ModelSettings &settings) {
  const std::vector<std::string> reversed = Reversed(sequences);
  const IndexedSide prefixes(sequences, abundance, settings.min_one_off_distance);
  const IndexedSide suffixes(Views(reversed), abundance,
                             settings.min_one_off_distance);
  return FindModelsWith(sequences, abundance, settings, prefixes, suffixes);
}

}  // namespace score
