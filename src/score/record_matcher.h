// Finds the record a sequence out of a pipeline stands for: the record with
// exactly its letters, or else the nearest within a few differences. A
// denoiser gives back most records exactly; what it gets slightly wrong (a
// read error it kept, a base it could not resolve) is still that record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "truth/truth_table.h"

namespace score {

struct RecordMatch {
  static constexpr size_t kNone = SIZE_MAX;
  size_t row = kNone;  // truth row, kNone: no record within reach
  unsigned diffs = 0;  // edit distance to it, 0 for an exact match
  bool Found() const { return row != kNone; }
};

class RecordMatcher {
 public:
  // Matches against `rows` of `truth` (whose letters are upper case), which
  // must have distinct letters, as dereplicated records do.
  RecordMatcher(const std::vector<truth::TruthRow> &truth,
                const std::vector<size_t> &rows);

  // `letters` in upper case. The exact record if there is one; otherwise
  // the record with the fewest differences, at most `max_diffs`; of equally
  // near records the one with more reads (the likelier source of the
  // sequence), then the earlier row.
  RecordMatch Match(std::string_view letters, unsigned max_diffs) const;

 private:
  const std::vector<truth::TruthRow> &truth_;
  std::unordered_map<std::string_view, size_t> exact_;
  // The rows by length, so that only records whose length is within reach
  // are compared letter by letter.
  std::vector<size_t> by_length_;
};

}  // namespace score
