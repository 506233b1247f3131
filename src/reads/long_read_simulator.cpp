#include "reads/long_read_simulator.h"

#include <array>
#include <cmath>

#include "reads/fastq_letters.h"

namespace reads {

namespace {

constexpr const char *kBases = "ACGT";
constexpr int kLowestQuality = 1;
// Standard normal quantiles at the midpoints (i + 0.5) / 1024: ten bits of
// a draw pick a value without a logarithm per base.
constexpr unsigned kNormalBits = 10;
constexpr unsigned kNormalLevels = 1u << kNormalBits;

const std::array<double, kNormalLevels> &NormalTable() {
  static const std::array<double, kNormalLevels> table = [] {
    std::array<double, kNormalLevels> values{};
    for (unsigned i = 0; i < kNormalLevels; ++i)
      values[i] = NormalQuantile((i + 0.5) / kNormalLevels);
    return values;
  }();
  return table;
}

double NormalDraw(ReadRandom &random) {
  return NormalTable()[random.Next32() >> (32 - kNormalBits)];
}

// Probability p (clamped to [0, 1]) as a threshold on a 32-bit draw.
uint32_t Threshold(double p) {
  if (!(p > 0.0)) return 0;
  if (p >= 1.0) return UINT32_MAX;
  return uint32_t(std::ldexp(p, 32));
}

bool Below(ReadRandom &random, uint32_t threshold) {
  return random.Next32() < threshold;
}

double UnitDraw(ReadRandom &random) { return random.NextDouble(); }

}  // namespace

double QuantileDraw(const QuantileTable &table, double u) {
  const double position = u * double(table.count - 1);
  const unsigned below = unsigned(position);
  if (below + 1 >= table.count) return table.values[table.count - 1];
  const double part = position - below;
  return table.values[below] + part * (table.values[below + 1] - table.values[below]);
}

void MarkHomopolymers(std::string_view letters, std::vector<uint8_t> &marks) {
  marks.assign(letters.size(), 0);
  size_t start = 0;
  for (size_t i = 1; i <= letters.size(); ++i) {
    if (i < letters.size() && letters[i] == letters[start]) continue;
    if (i - start >= kHomopolymerRun)
      for (size_t k = start; k < i; ++k) marks[k] = 1;
    start = i;
  }
}

LongReadSimulator::LongReadSimulator(const LongReadProfile &profile)
    : profile_(profile) {
  NormalTable();
  for (int q = 0; q <= profile.top_quality; ++q)
    error_thresholds_.push_back(Threshold(std::pow(10.0, -q / 10.0)));
  const QualityHistogram &histogram = profile.low_quality;
  if (histogram.count == 0) return;
  double total = 0, sum = 0;
  for (unsigned k = 0; k < histogram.count; ++k) {
    total += histogram.counts[k];
    sum += double(histogram.counts[k]) * (histogram.first + int(k));
  }
  low_mean_ = sum / total;
  const unsigned size = 1u << kLowQualityBits;
  double below = 0;  // share of the histogram before quality k
  unsigned k = 0;
  for (unsigned i = 0; i < size; ++i) {
    const double point = (i + 0.5) / size;
    while (k + 1 < histogram.count && below + histogram.counts[k] / total <= point)
      below += histogram.counts[k++] / total;
    low_qualities_.push_back(uint8_t(histogram.first + int(k)));
  }
}

// The chance per base (of a low quality for consensus reads, of an error
// for the others) is set so that the read's share comes out as drawn,
// with bases in runs `weight` times as likely as the rest.
LongReadSimulator::ReadLevels LongReadSimulator::DrawLevels(
    ReadRandom &random, size_t length, size_t in_runs) const {
  ReadLevels levels;
  double share = 0.0, weight = 1.0;
  if (profile_.qualities == LongQualities::kConsensus) {
    // A read of mean quality m has (top - m) / (top - low mean) of its
    // bases below the top.
    const double mean = QuantileDraw(profile_.mean_quality, UnitDraw(random));
    share = (profile_.top_quality - mean) / (profile_.top_quality - low_mean_);
    weight = profile_.homopolymer_low_weight;
  } else {
    const double true_quality =
        profile_.true_quality_mean + profile_.true_quality_sd * NormalDraw(random);
    share = std::pow(10.0, -true_quality / 10.0);
    weight = profile_.homopolymer_error_weight;
    // The spread between bases raises the mean error 10^(-Q/10) by
    // exp((ln 10 / 10 * sd)^2 / 2); the level is raised as much, so that
    // the read's stated error lies `overstatement` dB below its true one.
    const double spread = std::log(10.0) / 10.0 * profile_.base_sd;
    levels.stated_quality = true_quality + profile_.overstatement +
                            10.0 * std::log10(std::exp(spread * spread / 2));
  }
  const double outside = length == 0 ? 0.0
                         : share * double(length) /
                               (double(length - in_runs) + weight * double(in_runs));
  levels.outside = Threshold(outside);
  levels.inside = Threshold(outside * weight);
  return levels;
}

int LongReadSimulator::BaseQuality(ReadRandom &random, const ReadLevels &levels,
                                   bool low, bool error) const {
  double quality;
  if (profile_.qualities == LongQualities::kConsensus) {
    if (!low) return profile_.top_quality;
    return low_qualities_[random.Next32() >> (32 - kLowQualityBits)];
  } else {
    quality = levels.stated_quality + profile_.base_sd * NormalDraw(random) -
              (error ? profile_.error_quality_drop : 0.0);
  }
  const int rounded = int(std::lround(quality));
  return rounded < kLowestQuality ? kLowestQuality
         : rounded > profile_.top_quality ? profile_.top_quality
                                          : rounded;
}

void LongReadSimulator::PutError(char base, bool in_run, char quality,
                                 ReadRandom &random, std::string &letters,
                                 std::string &qualities,
                                 LongReadErrors &errors) const {
  if (in_run) {
    ++errors.homopolymer_indels;
    if (UnitDraw(random) < profile_.homopolymer_deletion_share) {
      ++errors.deletions;
      return;
    }
    ++errors.insertions;
    letters.append(2, base);  // one more of the run's letter
    qualities.append(2, quality);
    return;
  }
  const double kind = UnitDraw(random);
  if (kind < profile_.substitution_share) {
    ++errors.substitutions;
    const int index = BaseIndex(base);
    const int shift = 1 + int(random.Next32() % 3);
    letters += index < 0 ? kBases[shift] : kBases[(index + shift) % 4];
    qualities += quality;
    return;
  }
  const double indel = (kind - profile_.substitution_share) /
                       (1.0 - profile_.substitution_share);
  if (indel < profile_.deletion_share) {
    ++errors.deletions;
    return;
  }
  ++errors.insertions;
  letters += kBases[random.Next32() >> 30];
  letters += base;
  qualities.append(2, quality);
}

LongReadErrors LongReadSimulator::Read(std::string_view molecule,
                                       ReadRandom &random, std::string &letters,
                                       std::string &qualities) {
  MarkHomopolymers(molecule, runs_);
  size_t in_runs = 0;
  for (uint8_t mark : runs_) in_runs += mark;
  const ReadLevels levels = DrawLevels(random, molecule.size(), in_runs);
  const bool consensus = profile_.qualities == LongQualities::kConsensus;
  letters.clear();
  qualities.clear();
  letters.reserve(molecule.size() + molecule.size() / 8);
  qualities.reserve(molecule.size() + molecule.size() / 8);
  const char top = char(kPhredOffset + profile_.top_quality);
  LongReadErrors errors;
  for (size_t i = 0; i < molecule.size(); ++i) {
    const bool in_run = runs_[i] != 0;
    const bool drawn = Below(random, in_run ? levels.inside : levels.outside);
    if (consensus && !drawn) {  // most bases of a consensus read
      letters += molecule[i];
      qualities += top;
      continue;
    }
    // Consensus reads: `drawn` means a low quality, and the error follows
    // that quality; the others: `drawn` is the error itself.
    bool error = drawn;
    int quality;
    if (consensus) {
      quality = BaseQuality(random, levels, drawn, false);
      error = drawn && Below(random, error_thresholds_[quality]);
    } else {
      quality = BaseQuality(random, levels, false, drawn);
    }
    const char written = char(kPhredOffset + quality);
    if (error) {
      PutError(molecule[i], in_run, written, random, letters, qualities, errors);
      continue;
    }
    letters += molecule[i];
    qualities += written;
  }
  return errors;
}

}  // namespace reads
