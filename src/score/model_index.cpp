// The indexed model search. Sorted, the sequences sharing a prefix with a
// sequence lie next to it, and the common prefix only shrinks with the
// distance in the order: the parent with the longest prefix is the
// nearest parent below or above it. A one-off prefix run is a common
// prefix of some length l, one difference, and exact letters again: the
// sequences with exactly l letters in common are one block of the order,
// sorted on their letters from l on, so those that continue as needed
// are a range found by binary search.
#include <algorithm>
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

class IndexedSide : public ModelSide {
 public:
  IndexedSide(std::vector<std::string_view> letters,
              const std::vector<double> &abundance, unsigned min_distance)
      : letters_(std::move(letters)),
        abundance_(abundance),
        min_distance_(min_distance),
        order_(letters_.size()),
        rank_(letters_.size()),
        by_rank_(Ranked()) {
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
      if (FarEnoughForOneOff(letters_[s], letters_[order_[rank]], min_distance_))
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
               : long(CommonPrefix(letters_[s], letters_[order_[rank]]));
  }

  std::vector<double> Ranked() {
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
      return letters_[a] < letters_[b];
    });
    std::vector<double> ranked(order_.size());
    for (size_t rank = 0; rank < order_.size(); ++rank) {
      rank_[order_[rank]] = rank;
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
      lcp_[i] = long(CommonPrefix(letters_[order_[i - 1]], letters_[order_[i]]));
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

  // The ranks in [begin, end), sorted on their letters from `offset` on,
  // whose letters from `offset` start with `prefix`.
  std::pair<size_t, size_t> WithPrefix(size_t begin, size_t end, size_t offset,
                                       std::string_view prefix) const {
    const auto key = [&](size_t rank) {
      return letters_[order_[rank]].substr(offset, prefix.size());
    };
    size_t low = begin, high = end;
    while (low < high) {
      const size_t middle = (low + high) / 2;
      if (key(middle) < prefix) low = middle + 1; else high = middle;
    }
    size_t upper = low, top = end;
    while (upper < top) {
      const size_t middle = (upper + top) / 2;
      if (key(middle) == prefix) upper = middle + 1; else top = middle;
    }
    return {low, upper};
  }

  // The ranks [begin, end) share exactly `common` letters with the
  // sequence: those a one-off run can carry to `needed` letters.
  void SearchBlock(Search &search, size_t begin, size_t end,
                   size_t common) const {
    if (common >= search.needed) return;  // no parent has that long a prefix
    if (!HasParent(begin, end, search.threshold)) return;
    const std::string_view sequence = letters_[search.s];
    // The sequence's letter at `common` skipped.
    const std::string_view after = sequence.substr(common + 1, search.needed - common - 1);
    Consider(search, WithPrefix(begin, end, common, after));
    // A parent that ends at `common` sorts first; the others by their
    // letter there, then by the letters after it.
    while (begin < end && letters_[order_[begin]].size() == common) ++begin;
    while (begin < end) {
      const char letter = letters_[order_[begin]][common];
      size_t group_end = begin + 1, top = end;
      while (group_end < top) {
        const size_t middle = (group_end + top) / 2;
        if (letters_[order_[middle]][common] == letter) group_end = middle + 1;
        else top = middle;
      }
      // Substituted, or the parent's letter skipped.
      if (HasParent(begin, group_end, search.threshold)) {
        Consider(search, WithPrefix(begin, group_end, common + 1, after));
        Consider(search, WithPrefix(begin, group_end, common + 1,
                                    sequence.substr(common, search.needed - common)));
      }
      begin = group_end;
    }
  }

  bool HasParent(size_t begin, size_t end, double threshold) const {
    const size_t first = by_rank_.FirstAbove(begin, threshold);
    return first != SIZE_MAX && first < end;
  }

  void Consider(Search &search, std::pair<size_t, size_t> ranks) const {
    const std::string_view sequence = letters_[search.s];
    for (size_t rank = by_rank_.FirstAbove(ranks.first, search.threshold);
         rank < ranks.second;
         rank = by_rank_.FirstAbove(rank + 1, search.threshold)) {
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
  MaxTree by_rank_;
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
