#include "reads/builtin_models.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace reads {

namespace {

// The shape of one mate's qualities. A cycle reads at the top quality
// unless it falls in the low tail, whose share grows along the read:
//   low(x, class) = min(kMaxLow, severity[class] * (base + rise * t^power)),
//   t = x / (cycles - 1);
// a low quality is top - 1 - D with P(D = d) proportional to
// exp(-d / depth(x)), depth(x) = depth + depth_rise * t^power: the tail
// deepens along the read as well as growing. Each cycle keeps the previous one's quality with
// probability `stay` (sticky runs), else draws afresh from its cycle's
// distribution; the first kCappedCycles cycles read at most kFirstTop.
struct MateShape {
  double base;
  double rise;
  double power;
  double depth;
  double depth_rise;
  double stay;
};

// A cluster's latent class, shared by the built-in profiles: the weights
// of the classes, and per class and mate a severity that multiplies the
// low share (and, for MiSeq, the tail's depth by (1 + severity) / 2, so a
// poor cluster's low qualities are lower too).
struct ClusterClasses {
  std::vector<double> weight;
  std::vector<double> severity[2];  // R1, R2
  // Share of clusters whose R2 is of R1's class; the rest draw R2's class
  // afresh by the weights.
  double shared;
};

struct Shape {
  int top;
  MateShape mate[2];
};

constexpr double kMaxLow = 0.97;
constexpr unsigned kCappedCycles = 5;
constexpr int kFirstTop = 34;
constexpr unsigned kWindow = 10;

// True error rates measured where the mates of a real MiSeq 2x250 V4 run
// overlap (docs/reads.md), per mate. R2's: about what they claim at the
// lowest qualities, optimistic in the middle, a top quality better than it
// claims. R1's (--learn_profile on DADA2's samples 1 and 2, their geometric
// mean, smoothed): about what they claim up to Q31, better than they claim
// above. Between the points the rate is interpolated on a log scale; below
// the first it keeps the first's ratio to 10^(-Q/10), above the last the
// last's.
struct CalibrationPoint {
  int quality;
  double rate;
};
constexpr CalibrationPoint kMiseqCalibrationR1[] = {
    {7, 0.22},     {11, 0.10},     {15, 0.034},    {20, 0.008},
    {25, 0.0029}, {30, 0.00087}, {35, 0.00025}, {38, 1.4e-5}};
constexpr CalibrationPoint kMiseqCalibrationR2[] = {
    {7, 0.2}, {11, 0.1}, {15, 0.04}, {20, 0.025}, {30, 0.0031}, {35, 0.0012},
    {38, 1.6e-5}};

// Which wrong letter a substitution writes, measured where the mates of a
// real MiSeq 2x250 V4 run overlap (--learn_profile on DADA2's sample 1, R1
// and R2 averaged; docs/reads.md): G>T and T>G lead.
// Rows: true A C G T; columns: read base.
constexpr double kMiseqSubstitution[4][4] = {
    {0.0, 0.35, 0.38, 0.27},
    {0.44, 0.0, 0.36, 0.20},
    {0.25, 0.06, 0.0, 0.69},
    {0.12, 0.08, 0.80, 0.0}};

// Indels per base of a MiSeq read: about 1e-5 (issue 33's measurement of
// the real run's overlaps; docs/reads.md).
constexpr double kMiseqIndelRate = 1e-5;

template <size_t n>
double CalibratedRate(const CalibrationPoint (&p)[n], int q) {
  if (q <= p[0].quality) {
    const double rate = NominalErrorRate(q) * p[0].rate / NominalErrorRate(p[0].quality);
    return std::min(rate, 0.75);
  }
  for (size_t i = 1; i < n; ++i)
    if (q <= p[i].quality) {
      const double t = double(q - p[i - 1].quality) / (p[i].quality - p[i - 1].quality);
      return std::exp(std::log(p[i - 1].rate) +
                      t * (std::log(p[i].rate) - std::log(p[i - 1].rate)));
    }
  return p[n - 1].rate * NominalErrorRate(q) / NominalErrorRate(p[n - 1].quality);
}

// The distribution of cycle x's quality for a class.
QualityRow CycleRow(const Shape &shape, const MateShape &mate, double severity,
                    unsigned x, unsigned cycles, double scale) {
  const int top = x < kCappedCycles ? std::min(shape.top, kFirstTop) : shape.top;
  const double t = cycles > 1 ? double(x) / (cycles - 1) : 0.0;
  const double low = std::min(
      kMaxLow, scale * severity * (mate.base + mate.rise * std::pow(t, mate.power)));
  QualityRow row{};
  double tail = 0;
  const double depth = (mate.depth + mate.depth_rise * std::pow(t, mate.power)) *
                       (1.0 + severity) / 2.0;
  for (int q = kMinQuality; q < top; ++q) tail += std::exp(-(top - 1 - q) / depth);
  for (int q = kMinQuality; q < top; ++q)
    row[q] = low * std::exp(-(top - 1 - q) / depth) / tail;
  row[top] = 1.0 - low;
  return row;
}

void FillMate(const Shape &shape, const ClusterClasses &classes, int m,
              double scale, QualityModel &model) {
  const MateShape &mate = shape.mate[m];
  MateModel &out = model.mate[m];
  for (unsigned c = 0; c < model.classes(); ++c) {
    const double severity = classes.severity[m][c];
    out.start[c] = CycleRow(shape, mate, severity, 0, model.cycles, scale);
    for (unsigned w = 0; w < model.windows(); ++w) {
      // The window's middle cycle stands for it.
      const unsigned x = std::min(model.cycles - 1, w * kWindow);
      const QualityRow fresh = CycleRow(shape, mate, severity, x, model.cycles, scale);
      const int top = x < kCappedCycles ? std::min(shape.top, kFirstTop) : shape.top;
      for (int prev = kMinQuality; prev <= shape.top; ++prev) {
        QualityRow row{};
        for (int q = 0; q < kQualityLevels; ++q) row[q] = (1.0 - mate.stay) * fresh[q];
        row[std::min(prev, top)] += mate.stay;
        out.move[c][w][prev] = row;
      }
    }
  }
  for (int q = 0; q < kQualityLevels; ++q)
    out.error_rate[q] = m == 0 ? CalibratedRate(kMiseqCalibrationR1, q)
                               : CalibratedRate(kMiseqCalibrationR2, q);
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) out.substitution[a][b] = kMiseqSubstitution[a][b];
  out.insertion_rate = kMiseqIndelRate / 2;
  out.deletion_rate = kMiseqIndelRate / 2;
}

// Fitted to the real MiSeq 2x250 V4 run's figures (docs/reads.md): median
// expected errors, maxEE pass rates, the tutorial filter, autocorrelation
// and the mates' correlation.
const ClusterClasses kMiseqClasses = {
    {0.25, 0.25, 0.25, 0.25},
    {{0.25, 0.6, 1.1, 2.0}, {0.6, 0.85, 1.15, 1.5}},
    0.85,
};
const Shape kMiseqShape = {
    38,
    {{0.4, 0.6, 3.0, 5.0, 9.0, 0.55}, {0.4, 0.6, 1.8, 3.5, 24.0, 0.45}},
};

// R1 and R2 of a cluster are alike: most share a class.
void SetClassWeights(const ClusterClasses &classes, QualityModel &model) {
  const unsigned k = model.classes();
  const std::vector<double> &w = classes.weight;
  for (unsigned c1 = 0; c1 < k; ++c1)
    for (unsigned c2 = 0; c2 < k; ++c2)
      model.class_weight[c1 * k + c2] =
          w[c1] * (classes.shared * (c1 == c2) + (1 - classes.shared) * w[c2]);
}

// NovaSeq writes binned qualities: every base is at one of kBins. A cycle
// is at the top bin unless it falls in the low share, which grows along the
// read as MiSeq's does:
//   low(x, class) = min(kMaxLow, severity[class] * (base + rise * t^power));
// of the low share, `deep(x) = deep + deep_rise * t` (times (1 + severity)
// / 2) is at the lowest bin of a called base, the rest at the one above it.
// The lowest bin of all is left to the bases a sequencer cannot call.
struct BinnedMateShape {
  double base;
  double rise;
  double power;
  double deep;
  double deep_rise;
  double stay;
};

// A typical NovaSeq 6000 2x150 run: 93% of R1's bases and 89% of R2's in
// the top bin (Q37), above the 85% at Q30 or better that Illumina gives as
// the instrument's least for 2x150 runs, R2 and the ends of the reads
// poorer. No real NovaSeq reads are at hand to fit the shape to, so the
// classes, their severities, the mates' sharing and the stickiness are
// MiSeq's (kMiseqClasses, kMiseqShape): a cluster poor on one instrument's
// chemistry is taken to be poor on the other's in the same way.
constexpr BinnedMateShape kNovaseqShape[2] = {
    {0.03, 0.10, 1.5, 0.10, 0.20, 0.55},
    {0.05, 0.15, 1.5, 0.15, 0.25, 0.45},
};

QualityRow BinnedCycleRow(const BinnedMateShape &mate, double severity,
                          unsigned x, unsigned cycles) {
  const double t = cycles > 1 ? double(x) / (cycles - 1) : 0.0;
  const double low =
      std::min(kMaxLow, severity * (mate.base + mate.rise * std::pow(t, mate.power)));
  const double deep =
      std::min(1.0, (mate.deep + mate.deep_rise * t) * (1.0 + severity) / 2.0);
  QualityRow row{};
  row[kBins[3]] = 1.0 - low;
  row[kBins[2]] = low * (1.0 - deep);
  row[kBins[1]] = low * deep;
  return row;
}

void FillBinnedMate(int m, QualityModel &model) {
  const BinnedMateShape &mate = kNovaseqShape[m];
  MateModel &out = model.mate[m];
  for (unsigned c = 0; c < model.classes(); ++c) {
    const double severity = kMiseqClasses.severity[m][c];
    out.start[c] = BinnedCycleRow(mate, severity, 0, model.cycles);
    for (unsigned w = 0; w < model.windows(); ++w) {
      const unsigned x = std::min(model.cycles - 1, w * kWindow);
      const QualityRow fresh = BinnedCycleRow(mate, severity, x, model.cycles);
      for (int prev : kBins) {
        QualityRow row{};
        for (int q = 0; q < kQualityLevels; ++q) row[q] = (1.0 - mate.stay) * fresh[q];
        row[prev] += mate.stay;
        out.move[c][w][prev] = row;
      }
    }
  }
  // The error rates stay nominal: each bin's value is the quality its bases
  // have, which is how the instrument's binning is calibrated. Substitutions
  // stay uniform and the indel rates are the profile's.
  const SeqProfile &profile = *FindSeqProfile("novaseq150");
  out.insertion_rate = profile.insertion_rate[m];
  out.deletion_rate = profile.deletion_rate[m];
}

}  // namespace

QualityModel NovaseqModel() {
  const SeqProfile &profile = *FindSeqProfile("novaseq150");
  QualityModel model = EmptyQualityModel(
      unsigned(kMiseqClasses.weight.size()), profile.read_length, kWindow);
  model.name = profile.name;
  model.instrument = profile.instrument;
  model.flowcell = profile.flowcell;
  model.binned = true;
  SetClassWeights(kMiseqClasses, model);
  for (int m = 0; m < 2; ++m) FillBinnedMate(m, model);
  return model;
}

bool ScalesWithRunQuality(const std::string &name) {
  return name == "miseq250" || name == "miseq300";
}

QualityModel MiseqModel(const std::string &name, unsigned cycles,
                        double scale) {
  QualityModel model = EmptyQualityModel(
      unsigned(kMiseqClasses.weight.size()), cycles, kWindow);
  model.name = name;
  SetClassWeights(kMiseqClasses, model);
  for (int m = 0; m < 2; ++m) FillMate(kMiseqShape, kMiseqClasses, m, scale, model);
  return model;
}

const QualityModel *BuiltinQualityModel(const std::string &name) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<QualityModel>> made;
  unsigned cycles = 0;
  if (name == "miseq250") cycles = 250;
  else if (name == "miseq300") cycles = 300;
  else if (name != "novaseq150") return nullptr;
  std::lock_guard<std::mutex> guard(lock);
  std::unique_ptr<QualityModel> &model = made[name];
  if (!model)
    model = std::make_unique<QualityModel>(cycles > 0 ? MiseqModel(name, cycles, 1.0)
                                                      : NovaseqModel());
  return model.get();
}

}  // namespace reads
