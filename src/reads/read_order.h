// The order in which a sequencer writes the reads of a run: a random
// interleaving of every molecule group's reads, as clusters on a flow cell
// are read in no order of their source. Drawn one read at a time, so that
// memory follows the number of groups, never the number of reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reads/reads_random.h"

namespace reads {

// Largest total a ReadOrder draws from: one 32-bit draw picks a read.
constexpr uint64_t kMaxOrderedReads = uint64_t(1) << 32;

class ReadOrder {
 public:
  // One group per count; the total is below kMaxOrderedReads.
  explicit ReadOrder(const std::vector<uint64_t> &counts);

  uint64_t remaining() const { return remaining_; }

  // The group of the next read: each of the reads not yet drawn is equally
  // likely (group i with probability left_i / remaining), and that group
  // gives up one read. Needs remaining() > 0.
  size_t Next(ReadRandom &random);

 private:
  std::vector<uint64_t> tree_;  // Fenwick tree of the counts left, 1-based
  size_t top_bit_ = 0;          // highest power of two <= groups
  uint64_t remaining_ = 0;
};

}  // namespace reads
