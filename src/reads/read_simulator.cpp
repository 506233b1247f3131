#include "reads/read_simulator.h"

#include "reads/fastq_letters.h"

#include <array>
#include <cmath>
#include <cstring>

#include "util/log.h"

static constexpr const char *kAssertModule = "read_simulator";

namespace reads {

namespace {

// Larger than any distance of a quality below 0 (noise reaches 3 sd).
constexpr int kRoundingShift = 1024;
constexpr const char *kBases = "ACGT";
// A cycle's base that no substitution changes: a letter of the template
// that is not A, C, G or T, or a letter an insertion wrote.
constexpr int8_t kUncalled = -1;
constexpr int8_t kInserted = -2;

// Standard normal quantiles at the midpoints (i + 0.5) / 256: one byte of a
// draw picks a noise value without a logarithm per base, which keeps the
// per-base cost at table look-ups. The table reaches +-2.9 sd; its sd is
// 0.99, close enough for a quality spread that is itself a fitted figure.
constexpr int kNoiseLevels = 256;

const std::array<float, kNoiseLevels> &NoiseTable() {
  static const std::array<float, kNoiseLevels> table = [] {
    std::array<float, kNoiseLevels> values{};
    for (int i = 0; i < kNoiseLevels; ++i)
      values[i] = float(NormalQuantile((i + 0.5) / kNoiseLevels));
    return values;
  }();
  return table;
}

const std::array<uint32_t, kMaxQuality + 1> &ThresholdTable() {
  static const std::array<uint32_t, kMaxQuality + 1> table = [] {
    std::array<uint32_t, kMaxQuality + 1> values{};
    for (int q = 0; q <= kMaxQuality; ++q) {
      const double scaled = std::ldexp(std::pow(10.0, -q / 10.0), 32);
      values[q] = scaled >= 4294967295.0 ? 4294967295u : uint32_t(scaled);
    }
    return values;
  }();
  return table;
}

// Uniform in [0, n) from one 32-bit draw (bias below n / 2^32).
uint32_t Below(ReadRandom &random, uint32_t n) {
  return uint32_t((uint64_t(random.Next32()) * n) >> 32);
}

char RandomBase(ReadRandom &random) { return kBases[random.Next32() >> 30]; }

// Cycles to the next indel: geometric with success probability `rate`.
uint64_t GeometricGap(ReadRandom &random, double rate) {
  if (rate <= 0.0) return UINT64_MAX;
  const double u = 1.0 - random.NextDouble();  // in (0, 1]
  const double gap = std::floor(std::log(u) / std::log1p(-rate));
  return gap >= 1e18 ? UINT64_MAX : uint64_t(gap);
}

}  // namespace

uint32_t SubstitutionThreshold(int quality) {
  asserta(quality >= 0 && quality <= kMaxQuality);
  return ThresholdTable()[quality];
}

void MateTemplate(std::string_view molecule, Mate mate, unsigned need,
                  ReadRandom &random, std::string &out) {
  out.clear();
  const size_t take = molecule.size() < need ? molecule.size() : need;
  if (mate == Mate::kR1) {
    out.assign(molecule.data(), take);
  } else {
    for (size_t i = 0; i < take; ++i)
      out.push_back(Complement(molecule[molecule.size() - 1 - i]));
  }
  const char *adapter = mate == Mate::kR1 ? kAdapterR1 : kAdapterR2;
  for (size_t i = 0; out.size() < need && adapter[i] != 0; ++i)
    out.push_back(adapter[i]);
  while (out.size() < need) out.push_back(RandomBase(random));
}

MateSimulator::MateSimulator(const SeqProfile *profile, Mate mate,
                             unsigned length, const QualityModel *model,
                             bool nominal_errors)
    : profile_(profile), length_(length) {
  if (profile_ == nullptr) return;
  const int m = int(mate);
  if (model != nullptr) {
    chain_ = std::make_unique<QualityChain>(*model, m, length, nominal_errors);
    states_.resize(length + kStateSlack);
    bases_.resize(length);
    error_cycles_.resize(length);
    insertion_rate_ = chain_->insertion_rate();
    deletion_rate_ = chain_->deletion_rate();
    return;
  }
  mean_.resize(length);
  base_sd_.resize(length);
  for (unsigned x = 0; x < length; ++x) {
    mean_[x] = float(MeanQuality(profile->curve[m], x, length));
    const double t = length > 1 ? double(x) / double(length - 1) : 0.0;
    base_sd_[x] = float(profile->base_sd_start +
                        (profile->base_sd_end - profile->base_sd_start) * t);
  }
  insertion_rate_ = profile->insertion_rate[m];
  deletion_rate_ = profile->deletion_rate[m];
}

// Quality of cycle x: round(mean(x) + read offset + sd(x) * noise), clamped
// to kMinQuality..kMaxQuality, then binned when the profile bins.
void MateSimulator::DrawQualities(ReadRandom &random, char *qualities) const {
  const std::array<float, kNoiseLevels> &noise = NoiseTable();
  const float offset = float(profile_->read_sd) * noise[random.Next32() >> 24];
  uint32_t bits = 0;
  for (unsigned x = 0; x < length_; ++x) {
    if ((x & 3) == 0) bits = random.Next32();
    const float z = noise[bits & 0xFF];
    bits >>= 8;
    // Rounds half up: the shift makes every value positive, so truncation
    // is the floor (lround's call was a tenth of the run).
    const int q = int(mean_[x] + offset + base_sd_[x] * z + 0.5f +
                      kRoundingShift) -
                  kRoundingShift;
    int quality = q < kMinQuality ? kMinQuality
                                  : (q > kMaxQuality ? kMaxQuality : q);
    if (profile_->binned) quality = BinQuality(quality);
    qualities[x] = char(quality + kPhredOffset);
  }
}

// Walks the template once. Each written cycle is, at the indel rate, an
// insertion (a random letter, the template stays) or a deletion (one
// template letter skipped before the cycle is written); otherwise the next
// template letter, substituted with probability 10^(-Q/10) by one of the
// other three. A letter that is not A, C, G or T is written as N at the
// lowest quality, as an instrument reports a base it could not call.
MateErrors MateSimulator::CopyWithErrors(std::string_view tmpl,
                                         char *qualities,
                                         ReadRandom &random,
                                         char *letters) const {
  MateErrors errors;
  const std::array<uint32_t, kMaxQuality + 1> &thresholds = ThresholdTable();
  const double indel_rate = insertion_rate_ + deletion_rate_;
  uint64_t next_indel = GeometricGap(random, indel_rate);
  size_t from = 0;
  for (unsigned x = 0; x < length_; ++x) {
    if (x == next_indel) {
      ++errors.indels;
      next_indel = x + 1 + GeometricGap(random, indel_rate);
      if (random.NextDouble() * indel_rate < insertion_rate_) {
        letters[x] = RandomBase(random);
        continue;
      }
      ++from;  // deleted
    }
    const char c = from < tmpl.size() ? tmpl[from] : RandomBase(random);
    ++from;
    const int base = BaseIndex(c);
    if (base < 0) {
      letters[x] = 'N';
      qualities[x] = char(kMinQuality + kPhredOffset);
      continue;
    }
    const int quality = qualities[x] - kPhredOffset;
    if (random.Next32() < thresholds[quality]) {
      ++errors.subs;
      letters[x] = kBases[(base + 1 + Below(random, 3)) & 3];
    } else {
      letters[x] = c;
    }
  }
  return errors;
}

// The template's letters with the indels: each written cycle is, at the
// indel rate, an insertion (a random letter, the template stays) or a
// deletion (one template letter skipped before the cycle is written).
// Returns the indels; bases_ gets each cycle's base.
unsigned MateSimulator::CopyWithIndels(std::string_view tmpl,
                                       ReadRandom &random, char *letters) {
  unsigned indels = 0;
  const double indel_rate = insertion_rate_ + deletion_rate_;
  uint64_t next_indel = GeometricGap(random, indel_rate);
  size_t from = 0;
  for (unsigned x = 0; x < length_; ++x) {
    if (x == next_indel) {
      ++indels;
      next_indel = x + 1 + GeometricGap(random, indel_rate);
      if (random.NextDouble() * indel_rate < insertion_rate_) {
        letters[x] = RandomBase(random);
        bases_[x] = kInserted;
        continue;
      }
      ++from;  // deleted
    }
    const char c = from < tmpl.size() ? tmpl[from] : RandomBase(random);
    ++from;
    const int base = BaseIndex(c);
    letters[x] = base < 0 ? 'N' : c;
    bases_[x] = base < 0 ? kUncalled : int8_t(base);
  }
  return indels;
}

// With a model: the qualities first, then the letters with their indels,
// then the substitutions the qualities place, each to a letter by the
// model's substitution matrix. An uncalled letter is written as N at the
// lowest quality, as an instrument reports a base it could not call.
MateErrors MateSimulator::ReadWithModel(std::string_view tmpl,
                                        ReadRandom &random, char *letters,
                                        char *qualities,
                                        unsigned cluster_class) {
  chain_->DrawStates(cluster_class, random, states_.data());
  MateErrors errors;
  errors.indels = CopyWithIndels(tmpl, random, letters);
  const unsigned count =
      chain_->ErrorCycles(states_.data(), random, error_cycles_.data());
  for (unsigned i = 0; i < count; ++i) {
    const uint32_t x = error_cycles_[i];
    if (bases_[x] < 0) continue;
    letters[x] = kBases[chain_->WrongBase(bases_[x], random)];
    ++errors.subs;
  }
  for (unsigned x = 0; x < length_; ++x)
    qualities[x] = bases_[x] == kUncalled ? char(kMinQuality + kPhredOffset)
                                          : chain_->Written(states_[x]);
  return errors;
}

MateErrors MateSimulator::Read(std::string_view tmpl, ReadRandom &random,
                               char *letters, char *qualities,
                               unsigned cluster_class) {
  asserta(tmpl.size() >= length_);
  if (profile_ == nullptr) {
    for (unsigned x = 0; x < length_; ++x) {
      const bool called = BaseIndex(tmpl[x]) >= 0;
      letters[x] = called ? tmpl[x] : 'N';
      qualities[x] =
          char((called ? kMaxQuality : kMinQuality) + kPhredOffset);
    }
    return {};
  }
  if (chain_) return ReadWithModel(tmpl, random, letters, qualities, cluster_class);
  DrawQualities(random, qualities);
  return CopyWithErrors(tmpl, qualities, random, letters);
}

}  // namespace reads
