// Draws reads' qualities and errors from a QualityModel: the tables made
// into alias tables once per mate and read length, so that a cycle costs
// one 32-bit draw and two look-ups (about what the bell-shaped profiles
// cost).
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
  unsigned Draw(uint32_t u) const {
    const uint64_t product = uint64_t(u) * cut_.size();
    const unsigned column = unsigned(product >> 32);
    return uint32_t(product) < cut_[column] ? column : alias_[column];
  }

 private:
  std::vector<uint32_t> cut_;
  std::vector<uint16_t> alias_;
};

class QualityChain {
 public:
  // `nominal_errors`: substitutions at 10^(-Q/10), as the quality claims,
  // instead of the model's measured rates.
  QualityChain(const QualityModel &model, int mate, unsigned length,
               bool nominal_errors);

  // The Phred+33 qualities of `length` cycles of a cluster of pair class
  // `cluster_class` (ClassPicker).
  void Draw(unsigned cluster_class, ReadRandom &random, char *qualities) const;

  // A base at `quality` is substituted when a 32-bit draw falls below this.
  const std::array<uint32_t, kQualityLevels> &thresholds() const {
    return thresholds_;
  }
  // The letter (0-3, A C G T) a substitution of `base` writes.
  int WrongBase(int base, ReadRandom &random) const;

  double insertion_rate() const { return insertion_rate_; }
  double deletion_rate() const { return deletion_rate_; }

 private:
  const AliasTable &Row(unsigned cluster_class, unsigned cycle,
                        int previous) const;

  unsigned length_;
  int mate_;
  unsigned mate_classes_;
  bool binned_;
  std::vector<AliasTable> start_;  // [class]
  // [(class * windows + window) * kQualityLevels + previous quality]
  std::vector<AliasTable> move_;
  std::vector<unsigned> window_of_cycle_;
  unsigned windows_;
  std::array<uint32_t, kQualityLevels> thresholds_{};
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
