// Draws reads' qualities and errors from a QualityModel: the tables made
// into alias tables once per mate and read length, every row of the same
// width (one column per quality) in one flat array, so that a cycle costs
// one 32-bit draw and two look-ups in memory that stays in cache.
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

  unsigned length_;
  int mate_;
  unsigned mate_classes_;
  bool binned_;
  std::vector<AliasTable> start_;  // [class]
  // Row r's column c at r * kQualityLevels + c; row
  // (class * windows + window) * kQualityLevels + previous quality. A row
  // the model leaves empty is the class's start row. Each cell is one word,
  // the cut's top 24 bits above the alias, so a cycle is one load from a
  // table half the size (the cut's lost bits move less than 2^-24 of a
  // column's probability).
  std::vector<uint32_t> cells_;
  std::vector<uint32_t> cycle_offset_;
  std::array<char, kQualityLevels> written_{};  // Phred+33, binned if asked  // window * kQualityLevels^2, per cycle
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
