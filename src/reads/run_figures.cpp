/*
 * Measures one paired-end run's reads so runs can be compared. MeasureRun holds up to max_pairs
 * pairs in memory and runs MeasureMate once per mate for expected errors, per-cycle quality spread
 * and quality autocorrelation. It then scores each pair against the DADA2 tutorial filter and
 * correlates the two mates' mean qualities. Last, every pair goes to an OverlapCounter for true
 * error rates, and the counter is sized from the highest qualities MeasureMate has just found.
 * FiguresTable lays any number of RunFigures out as one tab-separated table.
 */
#include "reads/run_figures.h"

#include "reads/fastq_letters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "reads/mate_overlap.h"

namespace reads {

namespace {

constexpr unsigned kFirstCycles = 5;
// Twenty steps give ee_quantiles 21 points, from 0% to 100% in 5% steps.
constexpr int kQuantileSteps = 20;

// Takes its argument by value, so sorting leaves the caller's vector in its order. An even count
// averages the two middle values: {3, 1, 2, 5} sorts to {1, 2, 3, 5} and gives 2.5. Empty input
// gives 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Pearson correlation of two series of equal length. Fewer than two points, or a series with no
// spread, gives 0 instead of a division by zero.
double Correlation(const std::vector<double> &x, const std::vector<double> &y) {
  const size_t n = x.size();
  if (n < 2) return 0.0;
  double mx = 0, my = 0;
  for (size_t i = 0; i < n; ++i) mx += x[i], my += y[i];
  mx /= n, my /= n;
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < n; ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
}

// DADA2's filterAndTrim: cut at the first quality at or below truncQ, drop
// the read if then shorter than truncLen, else cut to truncLen; no N and
// at most maxEE expected errors.
bool PassesTutorial(const FastqRead &read, unsigned trunc_len) {
  // length becomes the index of the first quality at or below kTutorialTruncQ. For example, a
  // 250-base read whose first Q2 is at index 200 keeps 200 bases and so fails a trunc_len of 240.
  size_t length = read.qualities.size();
  for (size_t x = 0; x < length; ++x)
    if (read.qualities[x] - kPhredOffset <= kTutorialTruncQ) {
      length = x;
      break;
    }
  if (length < trunc_len) return false;
  // find returns npos when the read has no N, and npos is never below trunc_len. An N at or past
  // trunc_len lies in the part that is cut off and does not count.
  if (read.letters.find('N') < trunc_len) return false;
  // Expected errors cover only the first trunc_len qualities, the part the filter keeps.
  return ExpectedErrors(read.qualities, trunc_len) <= kTutorialMaxEE;
}

// The histogram is indexed by cycle, then Phred score, and has as many cycles as the longest read.
// Shorter reads add only to their own cycles.
void MeasureMate(const std::vector<FastqRead> &reads, MateFigures &out) {
  size_t cycles = 0;
  for (const FastqRead &read : reads)
    cycles = std::max(cycles, read.qualities.size());
  std::vector<std::array<uint64_t, kQualityLevels>> histogram(cycles);
  std::vector<double> ee;
  for (const FastqRead &read : reads) {
    ee.push_back(ExpectedErrors(read.qualities, read.qualities.size()));
    for (size_t x = 0; x < read.qualities.size(); ++x) {
      const int q = read.qualities[x] - kPhredOffset;
      ++histogram[x][q];
      out.highest_quality = std::max(out.highest_quality, q);
      if (x < kFirstCycles) out.highest_first5 = std::max(out.highest_first5, q);
    }
  }
  // Median sorts its own copy, so ee is still in read order for the share count; it is sorted in
  // place only after that count.
  out.median_ee = Median(ee);
  out.maxee1_pass =
      ee.empty() ? 0.0
                 : double(std::count_if(ee.begin(), ee.end(),
                                        [](double e) { return e <= 1.0; })) /
                       double(ee.size());
  std::sort(ee.begin(), ee.end());
  out.ee_quantiles.clear();
  // Index k * (n - 1) / 20 uses integer arithmetic. With 101 reads, k = 1 picks ee[5] and k = 20
  // picks ee[100]; with 11 reads, k = 1 rounds down to ee[0]. No reads leave the list empty.
  for (int k = 0; k <= kQuantileSteps && !ee.empty(); ++k)
    out.ee_quantiles.push_back(ee[size_t(k * (ee.size() - 1) / kQuantileSteps)]);
  out.by_cycle.assign(cycles, CycleQuality());
  for (size_t x = 0; x < cycles; ++x) {
    uint64_t total = 0;
    double sum = 0;
    for (int q = 0; q < kQualityLevels; ++q) total += histogram[x][q], sum += double(q) * histogram[x][q];
    CycleQuality &c = out.by_cycle[x];
    c.mean = total ? sum / double(total) : 0.0;
    // Each percentile is the first score at which the running count reaches its share of the
    // total. With 10 bases, p10 is the first score that brings the count to 1 and p50 the first
    // that brings it to 5. The before/after test lets each fire once, and a cycle with no bases
    // keeps 0.
    uint64_t seen = 0;
    for (int q = 0; q < kQualityLevels; ++q) {
      const uint64_t before = seen;
      seen += histogram[x][q];
      if (before < 0.1 * total && seen >= 0.1 * total) c.p10 = q;
      if (before < 0.5 * total && seen >= 0.5 * total) c.p50 = q;
      if (before < 0.9 * total && seen >= 0.9 * total) c.p90 = q;
    }
  }
  // Residuals subtract the by_cycle means, so this loop must come after that pass. Pairs are
  // pooled over all reads, and a pair counts only when its later base lies inside the read.
  for (unsigned lag = 1; lag <= kAutocorrelationLags; ++lag) {
    double sxy = 0, sxx = 0, syy = 0;
    for (const FastqRead &read : reads)
      for (size_t x = 0; x + lag < read.qualities.size(); ++x) {
        const double a = read.qualities[x] - kPhredOffset - out.by_cycle[x].mean;
        const double b = read.qualities[x + lag] - kPhredOffset -
                         out.by_cycle[x + lag].mean;
        sxy += a * b, sxx += a * a, syy += b * b;
      }
    out.autocorrelation[lag - 1] =
        sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
  }
}

double MeanQualityOf(const FastqRead &read) {
  if (read.qualities.empty()) return 0.0;
  double sum = 0;
  for (char c : read.qualities) sum += c - kPhredOffset;
  return sum / double(read.qualities.size());
}

}  // namespace

double ExpectedErrors(const std::string &qualities, size_t length) {
  // The rate table is built once, on the first call, from NominalErrorRate for each quality level.
  // The loop stops at the shorter of length and the string, so a length past the read's end sums
  // the whole read.
  static const std::array<double, kQualityLevels> rate = [] {
    std::array<double, kQualityLevels> r{};
    for (int q = 0; q < kQualityLevels; ++q) r[q] = NominalErrorRate(q);
    return r;
  }();
  double sum = 0;
  for (size_t x = 0; x < length && x < qualities.size(); ++x)
    sum += rate[qualities[x] - kPhredOffset];
  return sum;
}

RunFigures MeasureRun(const std::string &r1_path, const std::string &r2_path,
                      uint64_t max_pairs) {
  FastqPairReader pairs(r1_path, r2_path);
  std::vector<FastqRead> reads[2];
  FastqRead r1, r2;
  // max_pairs 0 means no limit; otherwise reading stops once that many pairs are held. Every pair
  // stays in memory for the passes below.
  while ((max_pairs == 0 || reads[0].size() < max_pairs) && pairs.Next(r1, r2)) {
    reads[0].push_back(r1);
    reads[1].push_back(r2);
  }
  RunFigures run;
  run.pairs = reads[0].size();
  MeasureMate(reads[0], run.mate[0]);
  MeasureMate(reads[1], run.mate[1]);
  std::vector<double> mean1, mean2;
  uint64_t pass = 0;
  for (size_t i = 0; i < reads[0].size(); ++i) {
    mean1.push_back(MeanQualityOf(reads[0][i]));
    mean2.push_back(MeanQualityOf(reads[1][i]));
    // A pair counts only when R1 passes at its truncation length and R2 passes at its own.
    pass += PassesTutorial(reads[0][i], kTutorialTruncLen[0]) &&
            PassesTutorial(reads[1][i], kTutorialTruncLen[1]);
  }
  run.tutorial_pass = run.pairs ? double(pass) / double(run.pairs) : 0.0;
  run.mates_correlation = Correlation(mean1, mean2);
  // Sized from the higher of the two mates' highest qualities, which the MeasureMate calls above
  // have set.
  OverlapCounter overlap(
      std::max(run.mate[0].highest_quality, run.mate[1].highest_quality));
  for (size_t i = 0; i < reads[0].size(); ++i) overlap.Add(reads[0][i], reads[1][i]);
  const OverlapCounts &counts = overlap.counts();
  run.overlapping = counts.overlapping;
  bool few = false;
  run.indel_rate = overlap.IndelRate(few);
  for (int m = 0; m < 2; ++m) {
    unsigned pooled = 0;
    const auto rates = overlap.ErrorRates(m, pooled);
    for (int q = 0; q < kQualityLevels; ++q) {
      run.true_error_bases[m][q] = counts.bases[m][q];
      // A quality seen on fewer than kMinCalibrationBases overlapping bases gets NaN, which
      // FiguresTable prints as NA. The base count is stored either way.
      run.true_error[m][q] = counts.bases[m][q] >= kMinCalibrationBases
                                 ? rates[q]
                                 : std::numeric_limits<double>::quiet_NaN();
    }
  }
  return run;
}

std::string FiguresTable(const std::vector<const RunFigures *> &runs,
                         const std::vector<std::string> &names) {
  // The header has one R1 and one R2 column per name: names {a, b} give figure, a_R1, a_R2, b_R1,
  // b_R2.
  std::string text = "figure";
  for (const std::string &name : names) text += '\t' + name + "_R1\t" + name + "_R2";
  text += '\n';
  // Appends one row holding value_of(run, mate) for each run and both mates. NaN is written as NA,
  // and other values with at most four significant digits.
  auto row = [&](const char *figure, auto value_of) {
    text += figure;
    for (const RunFigures *run : runs)
      for (int m = 0; m < 2; ++m) {
        char cell[32];
        const double value = value_of(*run, m);
        if (std::isnan(value))
          snprintf(cell, sizeof cell, "\tNA");
        else
          snprintf(cell, sizeof cell, "\t%.4g", value);
        text += cell;
      }
    text += '\n';
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  row("pairs", [](const RunFigures &r, int) { return double(r.pairs); });
  row("median_expected_errors",
      [](const RunFigures &r, int m) { return r.mate[m].median_ee; });
  row("maxee1_pass", [](const RunFigures &r, int m) { return r.mate[m].maxee1_pass; });
  // Per-pair figures sit in the R1 column, and the R2 column gets NaN, printed as NA.
  row("tutorial_filter_pass",
      [&](const RunFigures &r, int m) { return m == 0 ? r.tutorial_pass : nan; });
  for (unsigned lag : {1u, 5u, 10u}) {
    const std::string name = "autocorrelation_lag" + std::to_string(lag);
    // autocorrelation is indexed by lag - 1, so lag 10 reads the last of its kAutocorrelationLags
    // entries.
    row(name.c_str(), [lag](const RunFigures &r, int m) {
      return r.mate[m].autocorrelation[lag - 1];
    });
  }
  row("mates_correlation",
      [&](const RunFigures &r, int m) { return m == 0 ? r.mates_correlation : nan; });
  row("highest_quality",
      [](const RunFigures &r, int m) { return double(r.mate[m].highest_quality); });
  row("highest_quality_cycles_1_5",
      [](const RunFigures &r, int m) { return double(r.mate[m].highest_first5); });
  row("overlapping_pairs",
      [&](const RunFigures &r, int m) { return m == 0 ? double(r.overlapping) : nan; });
  row("indels_per_base",
      [&](const RunFigures &r, int m) { return m == 0 ? r.indel_rate : nan; });
  for (int q : {20, 25, 30, 35, 38}) {
    const std::string name = "true_error_q" + std::to_string(q);
    // true_error is indexed directly by Phred score.
    row(name.c_str(), [q](const RunFigures &r, int m) { return r.true_error[m][q]; });
  }
  return text;
}

}  // namespace reads
