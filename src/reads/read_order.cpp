#include "reads/read_order.h"

#include "util/log.h"

static constexpr const char *kAssertModule = "read_order";

namespace reads {

ReadOrder::ReadOrder(const std::vector<uint64_t> &counts)
    : tree_(counts.size() + 1, 0) {
  for (size_t i = 0; i < counts.size(); ++i) {
    remaining_ += counts[i];
    tree_[i + 1] += counts[i];
    const size_t parent = (i + 1) + ((i + 1) & (~(i + 1) + 1));
    if (parent < tree_.size()) tree_[parent] += tree_[i + 1];
  }
  asserta(remaining_ < kMaxOrderedReads);
  top_bit_ = 1;
  while (top_bit_ * 2 <= counts.size()) top_bit_ *= 2;
}

// Read number r (uniform below the total left) falls in the group whose
// running total first exceeds r: a descent of the tree finds it in
// log2(groups) steps.
size_t ReadOrder::Next(ReadRandom &random) {
  asserta(remaining_ > 0);
  uint64_t r = (uint64_t(random.Next32()) * remaining_) >> 32;
  size_t position = 0;
  for (size_t step = top_bit_; step > 0; step /= 2) {
    const size_t next = position + step;
    if (next < tree_.size() && tree_[next] <= r) {
      position = next;
      r -= tree_[next];
    }
  }
  // `position` is the last group whose running total is <= r; the read is in
  // the one after it (1-based position + 1, so 0-based `position`).
  for (size_t i = position + 1; i < tree_.size(); i += i & (~i + 1))
    --tree_[i];
  --remaining_;
  return position;
}

}  // namespace reads
