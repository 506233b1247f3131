#include "reads/profile_learning.h"

#include "reads/fastq_letters.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "reads/fastq_pairs.h"
#include "reads/mate_overlap.h"
#include "util/log.h"

namespace reads {

namespace {

// Weight, in transitions, of all classes' row of a window in a class's
// row: a class row seen a few times leans on it, a well-seen one hardly.
constexpr double kSmoothing = 5.0;
// Smoothed entries below this are dropped (the row renormalised): they
// would be drawn about once in 10,000 cycles of the row and would make the
// file many times larger.
constexpr double kSmallestEntry = 1e-3;

using Counts = std::array<double, kQualityLevels>;

struct MateCounts {
  std::vector<Counts> start;                          // [class]
  std::vector<std::vector<std::vector<Counts>>> move; // [class][window][prev]
  std::vector<std::vector<Counts>> pooled;            // [window][prev]
  std::vector<Counts> pooled_all;                     // [prev]
};

MateCounts EmptyCounts(unsigned classes, unsigned windows) {
  MateCounts counts;
  counts.start.assign(classes, Counts{});
  counts.move.assign(classes, std::vector<std::vector<Counts>>(
                                  windows, std::vector<Counts>(kQualityLevels)));
  counts.pooled.assign(windows, std::vector<Counts>(kQualityLevels));
  counts.pooled_all.assign(kQualityLevels, Counts{});
  return counts;
}

double Sum(const Counts &row) { return std::accumulate(row.begin(), row.end(), 0.0); }

// (count + k * prior) / (n + k), the prior normalised; a row with neither
// counts nor prior stays empty.
QualityRow Smoothed(const Counts &row, const Counts &prior) {
  QualityRow out{};
  const double n = Sum(row), p = Sum(prior);
  if (n + p <= 0.0) return out;
  const double k = p > 0.0 ? kSmoothing : 0.0;
  double kept = 0;
  for (int q = 0; q < kQualityLevels; ++q) {
    out[q] = (row[q] + (p > 0.0 ? k * prior[q] / p : 0.0)) / (n + k);
    // An entry the class itself saw stays, however rare.
    if (out[q] < kSmallestEntry && row[q] == 0.0) out[q] = 0.0;
    kept += out[q];
  }
  for (double &value : out) value /= kept;
  return out;
}

void CountMate(const FastqRead &read, unsigned cls, const QualityModel &model,
               MateCounts &counts) {
  const std::string &q = read.qualities;
  if (q.empty()) return;
  counts.start[cls][q[0] - kPhredOffset] += 1;
  for (size_t x = 1; x < q.size(); ++x) {
    const unsigned w = model.WindowOf(unsigned(x));
    const int from = q[x - 1] - kPhredOffset, to = q[x] - kPhredOffset;
    counts.move[cls][w][from][to] += 1;
    counts.pooled[w][from][to] += 1;
    counts.pooled_all[from][to] += 1;
  }
}

void FillMate(const MateCounts &counts, MateModel &mate) {
  Counts all_starts{};
  for (const Counts &row : counts.start)
    for (int q = 0; q < kQualityLevels; ++q) all_starts[q] += row[q];
  for (size_t c = 0; c < counts.start.size(); ++c) {
    mate.start[c] = Smoothed(counts.start[c], all_starts);
    for (size_t w = 0; w < counts.pooled.size(); ++w)
      for (int prev = 0; prev < kQualityLevels; ++prev) {
        const Counts &window_row = counts.pooled[w][prev];
        const Counts &prior =
            Sum(window_row) > 0.0 ? window_row : counts.pooled_all[prev];
        // A quality never left in this window by this class, but left
        // elsewhere: its row is the prior alone.
        mate.move[c][w][prev] = Sum(counts.move[c][w][prev]) > 0.0 ||
                                        Sum(window_row) > 0.0
                                    ? Smoothed(counts.move[c][w][prev], prior)
                                    : QualityRow{};
      }
  }
}

double MeanQuality(const FastqRead &read) {
  double sum = 0;
  for (char c : read.qualities) sum += c - kPhredOffset;
  return read.qualities.empty() ? 0.0 : sum / double(read.qualities.size());
}

// Each read's class: its rank by mean quality cut into `classes` equal
// parts, the worst reads in class 0.
std::vector<unsigned> ClassesByRank(const std::vector<FastqRead> &reads,
                                    unsigned classes) {
  const size_t n = reads.size();
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t(0));
  std::vector<double> score(n);
  for (size_t i = 0; i < n; ++i) score[i] = MeanQuality(reads[i]);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return score[a] < score[b]; });
  std::vector<unsigned> class_of(n);
  for (size_t rank = 0; rank < n; ++rank)
    class_of[order[rank]] = unsigned(rank * classes / n);
  return class_of;
}

}  // namespace

std::string LearnedProfile::Summary() const {
  std::string text = "learned from " + std::to_string(pairs) + " pairs, " +
                     std::to_string(model.classes()) + " classes a mate, " +
                     std::to_string(model.window) + "-cycle windows\n";
  text += "error rates from the overlap of " + std::to_string(overlapping) +
          " pairs; qualities seen too rarely to measure (pooled with their "
          "neighbours): R1 " + std::to_string(pooled_qualities[0]) + ", R2 " +
          std::to_string(pooled_qualities[1]) + "\n";
  if (few_indels)
    text += "fewer than " + std::to_string(kFewIndels) +
            " indels seen: the indel rate is a bound, not a measure\n";
  return text;
}

LearnedProfile LearnProfile(const LearnSettings &settings) {
  std::vector<FastqRead> reads[2];
  {
    FastqPairReader pairs(settings.r1_path, settings.r2_path);
    FastqRead r1, r2;
    while (pairs.Next(r1, r2)) {
      reads[0].push_back(r1);
      reads[1].push_back(r2);
    }
  }
  const size_t n = reads[0].size();
  if (n == 0) Die("%s holds no reads to learn from", settings.r1_path.c_str());
  size_t cycles = 0;
  int top = 0;
  for (const auto &mate : reads)
    for (const FastqRead &read : mate) {
      cycles = std::max(cycles, read.qualities.size());
      for (char c : read.qualities) top = std::max(top, c - kPhredOffset);
    }
  if (cycles == 0) Die("%s holds only empty reads", settings.r1_path.c_str());
  const unsigned classes =
      unsigned(std::min<size_t>(settings.classes, n));
  LearnedProfile learned;
  learned.pairs = n;
  QualityModel &model =
      learned.model = EmptyQualityModel(classes, unsigned(cycles), settings.window);
  model.name = settings.name;
  std::vector<unsigned> class_of[2] = {ClassesByRank(reads[0], classes),
                                       ClassesByRank(reads[1], classes)};
  // The pairs of classes as often as the run has them.
  model.class_weight.assign(size_t(classes) * classes, 0.0);
  for (size_t i = 0; i < n; ++i)
    model.class_weight[class_of[0][i] * classes + class_of[1][i]] += 1.0 / double(n);
  MateCounts counts[2] = {EmptyCounts(classes, model.windows()),
                          EmptyCounts(classes, model.windows())};
  for (size_t i = 0; i < n; ++i)
    for (int m = 0; m < 2; ++m) CountMate(reads[m][i], class_of[m][i], model, counts[m]);
  OverlapCounter overlap(top);
  for (size_t i = 0; i < n; ++i) overlap.Add(reads[0][i], reads[1][i]);
  learned.overlapping = overlap.counts().overlapping;
  const double indel_rate = overlap.IndelRate(learned.few_indels);
  for (int m = 0; m < 2; ++m) {
    FillMate(counts[m], model.mate[m]);
    model.mate[m].error_rate = overlap.ErrorRates(m, learned.pooled_qualities[m]);
    model.mate[m].substitution = overlap.Substitution(m);
    // The overlap cannot tell which mate shifted, nor which way: half
    // each, the same for both mates.
    model.mate[m].insertion_rate = indel_rate / 2;
    model.mate[m].deletion_rate = indel_rate / 2;
  }
  return learned;
}

}  // namespace reads
