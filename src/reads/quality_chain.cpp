#include "reads/quality_chain.h"

#include "reads/fastq_letters.h"

#include <cmath>

#include "util/log.h"

static constexpr const char *kAssertModule = "quality_chain";

namespace reads {

namespace {

constexpr uint32_t kCutMask = 0xFFFFFF00u;

uint32_t ScaledToWord(double p) {
  const double scaled = std::ldexp(p, 32);
  if (scaled >= 4294967295.0) return 4294967295u;
  return scaled <= 0.0 ? 0u : uint32_t(scaled);
}

// A row's non-zero qualities, as weights by quality (zeros kept, so a
// column is its quality).
AliasTable RowTable(const QualityRow &row) {
  double sum = 0;
  for (double p : row) sum += p;
  if (!(sum > 0.0)) return AliasTable();
  return AliasTable(std::vector<double>(row.begin(), row.end()));
}

}  // namespace

// Vose's construction: columns below the mean are filled from those above,
// in index order, so the table is the same on every machine.
AliasTable::AliasTable(const std::vector<double> &weights) {
  const size_t n = weights.size();
  asserta(n > 0 && n < 65536);
  double sum = 0;
  for (double w : weights) sum += w;
  asserta(sum > 0.0);
  std::vector<double> scaled(n);
  std::vector<size_t> small, large;
  for (size_t i = 0; i < n; ++i) {
    scaled[i] = weights[i] * double(n) / sum;
    (scaled[i] < 1.0 ? small : large).push_back(i);
  }
  cut_.assign(n, 4294967295u);
  alias_.resize(n);
  for (size_t i = 0; i < n; ++i) alias_[i] = uint16_t(i);
  while (!small.empty() && !large.empty()) {
    const size_t s = small.back();
    small.pop_back();
    const size_t l = large.back();
    cut_[s] = ScaledToWord(scaled[s]);
    alias_[s] = uint16_t(l);
    scaled[l] -= 1.0 - scaled[s];
    if (scaled[l] < 1.0) {
      large.pop_back();
      small.push_back(l);
    }
  }
  // Left-overs are 1 up to rounding: always their own value.
}

QualityChain::QualityChain(const QualityModel &model, int mate,
                           unsigned length, bool nominal_errors)
    : length_(length),
      mate_(mate),
      mate_classes_(model.classes()),
      binned_(model.binned),
      windows_(model.windows()) {
  const MateModel &m = model.mate[mate];
  for (const QualityRow &row : m.start) start_.push_back(RowTable(row));
  for (unsigned c = 0; c < model.classes(); ++c)
    for (unsigned w = 0; w < windows_; ++w)
      for (int q = 0; q < kQualityLevels; ++q) {
        const AliasTable made = RowTable(m.move[c][w][q]);
        const AliasTable &row = made.empty() ? start_[c] : made;
        asserta(row.size() == size_t(kQualityLevels));
        for (int k = 0; k < kQualityLevels; ++k)
          cells_.push_back((row.cut(k) & kCutMask) | row.alias(k));
      }
  for (int q = 0; q < kQualityLevels; ++q)
    written_[q] = char((binned_ ? BinQuality(q) : q) + kPhredOffset);
  for (unsigned x = 0; x < length; ++x)
    cycle_offset_.push_back(model.WindowOf(x) * kQualityLevels * kQualityLevels);
  for (int q = 0; q < kQualityLevels; ++q)
    thresholds_[q] = ScaledToWord(nominal_errors ? NominalErrorRate(q)
                                                 : m.error_rate[q]);
  for (int from = 0; from < 4; ++from) {
    double sum = 0, total = 0;
    for (int to = 0; to < 4; ++to)
      if (to != from) total += m.substitution[from][to];
    int k = 0;
    for (int to = 0; to < 4; ++to) {
      if (to == from) continue;
      sum += total > 0.0 ? m.substitution[from][to] / total : 1 / 3.0;
      wrong_cut_[from][k] = k == 2 ? 4294967295u : ScaledToWord(sum);
      ++k;
    }
  }
  insertion_rate_ = m.insertion_rate;
  deletion_rate_ = m.deletion_rate;
}

void QualityChain::Draw(unsigned pair_class, ReadRandom &random,
                        char *qualities) const {
  const unsigned cluster_class =
      mate_ == 0 ? pair_class / mate_classes_ : pair_class % mate_classes_;
  const uint32_t *cells = cells_.data() + size_t(cluster_class) * windows_ *
                                             kQualityLevels * kQualityLevels;
  uint32_t quality = start_[cluster_class].Draw(random.Next32());
  for (unsigned x = 0;;) {
    qualities[x] = written_[quality];
    if (++x == length_) break;
    // AliasTable::Draw on the row, inline and without a branch: which of
    // the column and its alias is taken is a coin a predictor cannot learn.
    const uint64_t product = uint64_t(random.Next32()) * kQualityLevels;
    const uint32_t column = uint32_t(product >> 32);
    const size_t at = cycle_offset_[x] + size_t(quality) * kQualityLevels + column;
    const uint32_t cell = cells[at];
    const uint32_t own = 0u - uint32_t((uint32_t(product) & kCutMask) < (cell & kCutMask));
    quality = (column & own) | (cell & ~kCutMask & ~own);
  }
}

int QualityChain::WrongBase(int base, ReadRandom &random) const {
  const uint32_t u = random.Next32();
  const std::array<uint32_t, 3> &cut = wrong_cut_[base];
  const int k = u < cut[0] ? 0 : (u < cut[1] ? 1 : 2);
  // The k-th letter other than `base`.
  return k < base ? k : k + 1;
}

ClassPicker::ClassPicker(const QualityModel &model)
    : table_(model.class_weight) {}

}  // namespace reads
