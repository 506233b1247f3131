// What the overlap of a pair's mates tells about a real run's errors: where
// R1 and the reverse complement of R2 read the same bases of the insert, a
// disagreement is an error of one of them. Against a base the other mate
// called at the run's top quality (whose errors are rare) the disagreement
// rate at each quality is the true error rate of that quality; a stretch
// that agrees only after a shift of one base is an indel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "reads/fastq_pairs.h"
#include "reads/quality_model.h"

namespace reads {

// Fewer bases in common than this say nothing about where mates overlap.
constexpr int kMinOverlap = 40;
// Bases below which a quality's error rate is not measured but pooled.
constexpr uint64_t kMinCalibrationBases = 2000;
constexpr uint64_t kFewIndels = 3;

struct OverlapCounts {
  // [mate][quality]: bases read at that quality where the other mate read
  // the top quality, and how many of them disagree with it.
  std::array<std::array<uint64_t, kQualityLevels>, 2> bases{};
  std::array<std::array<uint64_t, kQualityLevels>, 2> disagree{};
  // [mate][the other mate's base][this mate's base] at those disagreements.
  std::array<std::array<std::array<uint64_t, 4>, 4>, 2> substitution{};
  uint64_t pairs = 0;            // pairs looked at
  uint64_t overlapping = 0;      // pairs whose mates overlap without a shift
  uint64_t shifted = 0;          // pairs whose overlap holds an indel
  uint64_t overlap_bases = 0;    // bases of both mates in the overlaps seen
};

class OverlapCounter {
 public:
  // `top`: the run's highest quality, the one trusted as the truth.
  explicit OverlapCounter(int top) : top_(top) {}

  void Add(const FastqRead &r1, const FastqRead &r2);
  const OverlapCounts &counts() const { return counts_; }

  // The true error rate by quality of `mate`, and how many qualities were
  // seen too rarely to be measured (those take their measured neighbours'
  // rate, scaled as 10^(-Q/10) scales).
  std::array<double, kQualityLevels> ErrorRates(int mate,
                                                unsigned &pooled) const;
  std::array<std::array<double, 4>, 4> Substitution(int mate) const;
  // Indels per base of the overlaps. With fewer than kFewIndels seen, the
  // rate is (seen + 1/2) / bases, so that a clean sample still gets a small
  // rate rather than none; `few` says so.
  double IndelRate(bool &few) const;

 private:
  int top_;
  int hint_ = 0;  // the last insert length found: most pairs share it
  std::string r2_forward_;
  std::string r2_forward_quality_;
  OverlapCounts counts_;
};

}  // namespace reads
