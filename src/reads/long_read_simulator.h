// One long read: the whole molecule as the instrument reads it, with
// qualities and errors drawn from a long-read profile.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reads/long_read_profile.h"
#include "reads/reads_random.h"

namespace reads {

struct LongReadErrors {
  unsigned substitutions = 0;
  unsigned insertions = 0;
  unsigned deletions = 0;
  unsigned homopolymer_indels = 0;  // of the insertions and deletions
  unsigned indels() const { return insertions + deletions; }
};

// A draw from `table` at uniform `u` in [0, 1).
double QuantileDraw(const QuantileTable &table, double u);

// Low qualities looked up per draw: 2^12 entries resolve the rarest
// quality of a histogram of a hundred thousand bases.
constexpr unsigned kLowQualityBits = 12;

// Marks the letters of `letters` that lie in runs of kHomopolymerRun or
// more equal letters.
void MarkHomopolymers(std::string_view letters, std::vector<uint8_t> &marks);

class LongReadSimulator {
 public:
  explicit LongReadSimulator(const LongReadProfile &profile);

  // Writes the read of `molecule` (upper case, in the orientation read)
  // into `letters` and Phred+33 `qualities`. Not const: buffers of the
  // simulator's; one simulator serves one thread.
  LongReadErrors Read(std::string_view molecule, ReadRandom &random,
                      std::string &letters, std::string &qualities);

 private:
  // Per-base thresholds of this read, for bases outside and inside runs.
  struct ReadLevels {
    uint32_t outside = 0;
    uint32_t inside = 0;
    double stated_quality = 0;  // kPerReadLevel
  };
  ReadLevels DrawLevels(ReadRandom &random, size_t length, size_t in_runs) const;
  int BaseQuality(ReadRandom &random, const ReadLevels &levels, bool low,
                  bool error) const;
  void PutError(char base, bool in_run, char quality, ReadRandom &random,
                std::string &letters, std::string &qualities,
                LongReadErrors &errors) const;

  const LongReadProfile &profile_;
  std::vector<uint8_t> runs_;
  // kConsensus: the low qualities at (i + 0.5) / size of their histogram's
  // distribution, picked by the top bits of a draw.
  std::vector<uint8_t> low_qualities_;
  double low_mean_ = 0;  // mean of the histogram
  // 10^(-Q/10) as a threshold on a 32-bit draw, Q = 0 .. top_quality.
  std::vector<uint32_t> error_thresholds_;
};

}  // namespace reads
