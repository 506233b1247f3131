/*
 * Turns one mate of a QualityModel into sampling tables, then draws quality strings and error
 * cycles for reads. Start rows become alias tables, and each transition row becomes a stay hazard
 * plus a packed leaving table. A read draws a budget with DrawBudget and spends it cycle by cycle,
 * changing quality only when the budget cannot cover the stay hazard. Error cycles use the same
 * budget walk with hazards per quality. UseReferencePaths picks between the reference and fast
 * versions of both walks.
 */
#include "reads/quality_chain.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "reads/fastq_letters.h"
#include "util/log.h"
#include "util/reference_mode.h"

static constexpr const char *kAssertModule = "quality_chain";

namespace reads {

namespace {


// Maps a probability to the threshold p x 2^32 for a 32-bit draw, clamped to the word's range:
// 0.25 gives 1073741824, while 1.0 and above saturate to 4294967295.
uint32_t ScaledToWord(double p) {
  const double scaled = std::ldexp(p, 32);
  if (scaled >= 4294967295.0) return 4294967295u;
  return scaled <= 0.0 ? 0u : uint32_t(scaled);
}

// A row's qualities as alias weights (zeros kept, so a column is its
// quality); empty when the row has no probability.
AliasTable RowTable(const QualityRow &row) {
  double sum = 0;
  for (double p : row) sum += p;
  // The negated test also sends a NaN sum to the empty table.
  if (!(sum > 0.0)) return AliasTable();
  return AliasTable(std::vector<double>(row.begin(), row.end()));
}

}  // namespace

// The hazard is -ln p times kHazardScale: p = 1 costs nothing, so the quality always stays; p of
// zero or less, or NaN, gives kNeverHazard.
Hazard HazardOf(double p) {
  if (!(p > 0.0)) return kNeverHazard;
  if (p >= 1.0) return 0;
  return Hazard(-std::log(p) * kHazardScale);  // at most 2^42 for a double
}

// log1p(i / kLogSteps) for i from 0 to kLogSteps, built once on first use.
const LogTable &LogSteps() {
  static const LogTable table = [] {
    LogTable values{};
    for (int i = 0; i <= kLogSteps; ++i)
      values[i] = std::log1p(double(i) / kLogSteps);
    return values;
  }();
  return table;
}

// Vose's construction: columns below the mean are filled from those above,
// in index order, so the table is the same on every machine.
AliasTable::AliasTable(const std::vector<double> &weights) {
  const size_t n = weights.size();
  // The upper bound exists because aliases are stored as uint16_t.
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
  // Example with weights {1, 3}: scaled is {0.5, 1.5}; column 0 gets cut 0.5 x 2^32 and alias 1;
  // scaled[1] drops to 1.0 and stays large; small empties and the loop stops, leaving column 1's
  // cut at the maximum.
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

// One row's stay hazard and leaving table; `row` is indexed by the row's
// own quality, the diagonal at stay_hazard_.size() % kQualityLevels.
void QualityChain::AddRow(const QualityRow &row) {
  // Rows are appended in [class][window][quality] order, so the count so far modulo kQualityLevels
  // is this row's own quality.
  const unsigned q = unsigned(stay_hazard_.size() % kQualityLevels);
  double sum = 0;
  for (double p : row) sum += p;
  stay_hazard_.push_back(HazardOf(row[q] / sum));
  stay_reciprocal_.push_back(1.0 / double(stay_hazard_.back()));
  QualityRow leaving = row;
  leaving[q] = 0.0;
  const AliasTable table = RowTable(leaving);
  // Each cell packs the cut's high bits (kCutMask) with the alias index in the low bits. A row
  // that never leaves stores its own quality in every cell.
  for (int k = 0; k < kQualityLevels; ++k)
    leave_cells_.push_back(table.empty()
                               ? q  // never left: the row only stays
                               : (table.cut(k) & QualityChain::kCutMask) | table.alias(k));
}

QualityChain::QualityChain(const QualityModel &model, int mate,
                           unsigned length, bool nominal_errors)
    : length_(length),
      mate_(mate),
      mate_classes_(model.classes()),
      windows_(model.windows()) {
  const MateModel &m = model.mate[mate];
  for (const QualityRow &row : m.start) start_.push_back(RowTable(row));
  for (unsigned c = 0; c < model.classes(); ++c)
    for (unsigned w = 0; w < windows_; ++w)
      for (int q = 0; q < kQualityLevels; ++q) {
        const QualityRow &row = m.move[c][w][q];
        double sum = 0;
        for (double p : row) sum += p;
        // A transition row with no probability falls back to the class's start row.
        AddRow(sum > 0.0 ? row : m.start[c]);
      }
  for (unsigned x = 0; x < length; ++x) window_.push_back(model.WindowOf(x));
  window_end_.assign(length, length);
  // Filled backwards: each cycle gets the first later cycle in another window, or length. For
  // windows 0,0,1,1 the result is {2,2,4,4}.
  for (unsigned x = length - 1; x-- > 0;)
    window_end_[x] = window_[x + 1] != window_[x] ? x + 1 : window_end_[x + 1];
  for (int q = 0; q < kQualityLevels; ++q) {
    const int shown = model.binned ? BinQuality(q) : q;
    written_[q] = char(shown + kPhredOffset);
    thresholds_[q] = ScaledToWord(nominal_errors ? NominalErrorRate(q)
                                                 : m.error_rate[q]);
  }
  // The error rate is the written quality's, as a reader of the file sees it.
  for (int q = 0; q < kQualityLevels; ++q) {
    // Uses the threshold of the quality as written, possibly binned, turned back into a
    // probability. The hazard of no error is capped at kCertainHazard.
    const double rate = double(thresholds_[written_[q] - kPhredOffset]) * 0x1.0p-32;
    error_hazard_[q] = std::min(HazardOf(1.0 - rate), kCertainHazard);
  }
  // Builds cumulative cuts over the three other letters, weighted by substitution counts, or
  // thirds when there are none. Counts A:2, G:1, T:1 from C give cuts 0.5, 0.75 and the maximum,
  // so k = 2 takes every remaining draw.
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

// Cycle by cycle: a cycle keeps the quality while the budget covers its
// hazard, else leaves it and draws a new budget.
void QualityChain::DrawStatesReference(unsigned pair_class, ReadRandom &random,
                                       uint8_t *states) const {
  const unsigned cluster_class = ClassOf(pair_class);
  unsigned quality = start_[cluster_class].Draw(random.Next32());
  Hazard budget = DrawBudget(random, logs_);
  states[0] = uint8_t(quality);
  for (unsigned x = 1; x < length_; ++x) {
    const size_t row = Row(cluster_class, window_[x], quality);
    // Consecutive stays share one budget, so a run of stays costs the sum of their hazards.
    if (budget >= stay_hazard_[row]) {
      budget -= stay_hazard_[row];
    } else {
      quality = Leave(row, random.Next32());
      budget = DrawBudget(random, logs_);
    }
    states[x] = uint8_t(quality);
  }
}

unsigned QualityChain::ErrorCyclesReference(const uint8_t *states,
                                            ReadRandom &random,
                                            uint32_t *cycles) const {
  unsigned count = 0;
  Hazard budget = DrawBudget(random, logs_);
  for (unsigned x = 0; x < length_; ++x) {
    const Hazard hazard = error_hazard_[states[x]];
    if (budget >= hazard) {
      budget -= hazard;
    } else {
      // cycles must have room for up to length_ entries.
      cycles[count++] = x;
      budget = DrawBudget(random, logs_);
    }
  }
  return count;
}

void QualityChain::DrawStates(unsigned pair_class, ReadRandom &random,
                              uint8_t *states) const {
  if (UseReferencePaths())
    DrawStatesReference(pair_class, random, states);
  else
    DrawStatesFast(pair_class, random, states);
}

unsigned QualityChain::ErrorCycles(const uint8_t *states, ReadRandom &random,
                                   uint32_t *cycles) const {
  return UseReferencePaths() ? ErrorCyclesReference(states, random, cycles)
                             : ErrorCyclesFast(states, random, cycles);
}

void QualityChain::Draw(unsigned pair_class, ReadRandom &random,
                        char *qualities) const {
  // Only the first length_ states are copied out; the kStateSlack extra entries never reach
  // qualities.
  std::vector<uint8_t> states(length_ + kStateSlack);
  DrawStates(pair_class, random, states.data());
  for (unsigned x = 0; x < length_; ++x) qualities[x] = written_[states[x]];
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
