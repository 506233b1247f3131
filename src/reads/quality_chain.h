// Draws reads' qualities and errors from a QualityModel.
//
// Both are drawn as waiting times rather than a coin per cycle. A cycle
// keeps the previous cycle's quality q with probability s (its row's
// diagonal), so a run of q lasts while an exponential budget E exceeds the
// sum of the run's hazards -log(s); when it falls short the quality leaves
// q, drawn from the row without its diagonal, and a new budget is drawn.
// The same budget over the error hazards -log(1 - error rate) of the
// qualities places a read's substitutions. Hazards and budgets are whole
// numbers of 2^-32 nat, so a run of one quality is one division and the
// cycle-by-cycle walk (the reference) and the fast paths
// (quality_runs.cpp) give the same reads.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "reads/quality_model.h"
#include "reads/reads_random.h"

namespace reads {

// Walker's alias method over a few values: one 32-bit draw picks a column
// with its high part (multiply and shift) and decides between the column's
// own value and its alias with the low part.
class AliasTable {
 public:
  AliasTable() = default;
  explicit AliasTable(const std::vector<double> &weights);
  bool empty() const { return cut_.empty(); }
  size_t size() const { return cut_.size(); }
  uint32_t cut(size_t column) const { return cut_[column]; }
  unsigned alias(size_t column) const { return alias_[column]; }
  unsigned Draw(uint32_t u) const {
    const uint64_t product = uint64_t(u) * cut_.size();
    const unsigned column = unsigned(product >> 32);
    return uint32_t(product) < cut_[column] ? column : alias_[column];
  }

 private:
  std::vector<uint32_t> cut_;
  std::vector<uint16_t> alias_;
};

// A hazard of 2^-32 nat; kNeverHazard ends every budget (probability 0 of
// going on).
using Hazard = uint64_t;
constexpr double kHazardScale = 4294967296.0;  // units a nat
constexpr Hazard kNeverHazard = UINT64_MAX;

// Above any budget (DrawBudget's stop at 2^37): a base at an error rate of
// 1 is always substituted, and hazards still add up without overflow.
constexpr Hazard kCertainHazard = Hazard(1) << 40;

// Bytes a quality draw may write past the read's length.
constexpr unsigned kStateSlack = 8;

// -log(p) in units of 2^-32 nat: the hazard of going on with probability p.
Hazard HazardOf(double p);

// ln(1 + i / kLogSteps) for i = 0 .. kLogSteps: with linear interpolation
// between them, ln of [1, 2) within 1.2e-7 nat.
constexpr int kLogStepBits = 10;
constexpr int kLogSteps = 1 << kLogStepBits;
using LogTable = std::array<double, kLogSteps + 1>;
const LogTable &LogSteps();

// An exponential budget with mean 1 nat, in the units of Hazard, from one
// 32-bit draw: -ln of the draw's midpoint (2u + 1) / 2^33, which keeps it
// finite (budgets stop at 22.9 nat, a tail of 2^-33). With 2u + 1 =
// 2^top m, m in [1, 2): -ln = (33 - top) ln 2 - ln m, ln m from `logs`
// (LogSteps()). Inline, and no logarithm: budgets are drawn tens of times
// a read.
inline Hazard DrawBudget(ReadRandom &random, const LogTable &logs) {
  const uint64_t v = 2 * uint64_t(random.Next32()) + 1;
  const int top = 63 - __builtin_clzll(v);
  const uint64_t fraction = (v << (63 - top)) << 1;  // m - 1, 64 bits
  const unsigned step = unsigned(fraction >> (64 - kLogStepBits));
  const double within =
      double(fraction << kLogStepBits >> 11) * 0x1.0p-53;  // in [0, 1)
  const double log_m = logs[step] + within * (logs[step + 1] - logs[step]);
  const double nats = (33 - top) * 0.6931471805599453 - log_m;
  return Hazard(nats * kHazardScale);
}

class QualityChain {
 public:
  // A packed cell's cut bits; the alias below them.
  static constexpr uint32_t kCutMask = 0xFFFFFF00u;

  // `nominal_errors`: substitutions at 10^(-Q/10), as the quality claims,
  // instead of the model's measured rates.
  QualityChain(const QualityModel &model, int mate, unsigned length,
               bool nominal_errors);

  unsigned length() const { return length_; }

  // The qualities (0-41, as the chain has them; Written() gives the
  // letter) of `length` cycles of a cluster of pair class `pair_class`
  // (ClassPicker), in `states` of length + kStateSlack bytes. The fast
  // path unless MIVRA_REFERENCE=1.
  void DrawStates(unsigned pair_class, ReadRandom &random,
                  uint8_t *states) const;
  void DrawStatesReference(unsigned pair_class, ReadRandom &random,
                           uint8_t *states) const;
  void DrawStatesFast(unsigned pair_class, ReadRandom &random,
                      uint8_t *states) const;

  // The Phred+33 letters of `length` cycles: DrawStates, written.
  void Draw(unsigned pair_class, ReadRandom &random, char *qualities) const;

  // The cycles, in order, whose base a substitution changes, for a read of
  // qualities `states`; returns their count. Whether a cycle holds a base
  // to change is the caller's: a substitution on an uncalled or inserted
  // letter is dropped. The fast path unless MIVRA_REFERENCE=1.
  unsigned ErrorCycles(const uint8_t *states, ReadRandom &random,
                       uint32_t *cycles) const;
  unsigned ErrorCyclesReference(const uint8_t *states, ReadRandom &random,
                                uint32_t *cycles) const;
  unsigned ErrorCyclesFast(const uint8_t *states, ReadRandom &random,
                           uint32_t *cycles) const;

  // The Phred+33 letter of a quality, binned when the model bins.
  char Written(unsigned state) const { return written_[state]; }

  // The substitution rate of a base at `quality`, scaled to 2^32.
  const std::array<uint32_t, kQualityLevels> &thresholds() const {
    return thresholds_;
  }
  // The letter (0-3, A C G T) a substitution of `base` writes.
  int WrongBase(int base, ReadRandom &random) const;

  double insertion_rate() const { return insertion_rate_; }
  double deletion_rate() const { return deletion_rate_; }

 private:
  // Row of class `cluster_class`, window `window`, previous quality `q`.
  size_t Row(unsigned cluster_class, unsigned window, unsigned q) const {
    return (size_t(cluster_class) * windows_ + window) * kQualityLevels + q;
  }
  unsigned ClassOf(unsigned pair_class) const {
    return mate_ == 0 ? pair_class / mate_classes_ : pair_class % mate_classes_;
  }
  // The quality a leaving draw `u` picks from row `row`: AliasTable::Draw
  // on the packed cells.
  unsigned Leave(size_t row, uint32_t u) const {
    const uint64_t product = uint64_t(u) * kQualityLevels;
    const uint32_t column = uint32_t(product >> 32);
    const uint32_t cell = leave_cells_[row * kQualityLevels + column];
    return (uint32_t(product) & kCutMask) < (cell & kCutMask)
               ? column
               : cell & ~kCutMask;
  }
  void AddRow(const QualityRow &row);

  unsigned length_;
  int mate_;
  unsigned mate_classes_;
  unsigned windows_;
  std::vector<AliasTable> start_;  // [class]
  // Per row: the hazard of keeping the quality, and an alias table of the
  // qualities it leaves for, one word a column (the cut's top 24 bits
  // above the alias; the lost bits move less than 2^-24 of a column's
  // probability). A row the model leaves empty is the class's start row.
  const LogTable &logs_ = LogSteps();
  std::vector<Hazard> stay_hazard_;
  std::vector<double> stay_reciprocal_;  // 1 / hazard, for the fast path
  std::vector<uint32_t> leave_cells_;
  std::vector<uint32_t> window_;       // per cycle
  std::vector<uint32_t> window_end_;   // per cycle: the first of the next window
  std::array<char, kQualityLevels> written_{};
  std::array<uint32_t, kQualityLevels> thresholds_{};
  // By quality drawn, at most kCertainHazard.
  std::array<Hazard, kQualityLevels> error_hazard_{};
  std::array<std::array<uint32_t, 3>, 4> wrong_cut_{};  // cumulative
  double insertion_rate_;
  double deletion_rate_;
};

// Picks a cluster's class by the model's weights.
class ClassPicker {
 public:
  explicit ClassPicker(const QualityModel &model);
  unsigned Draw(ReadRandom &random) const { return table_.Draw(random.Next32()); }

 private:
  AliasTable table_;
};

}  // namespace reads
