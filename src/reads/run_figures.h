// The figures that tell one run's reads from another's (docs/reads.md,
// "Checking reads against a real run"): expected errors and what the
// pipelines' filters keep, how qualities run along a read, how a pair's
// mates go together, and how true the qualities are where the mates
// overlap.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "reads/fastq_pairs.h"
#include "reads/quality_model.h"

namespace reads {

// The DADA2 tutorial's filter: truncQ 2, truncLen 240 (R1) and 160 (R2),
// maxEE 2 each, no N.
constexpr unsigned kTutorialTruncLen[2] = {240, 160};
constexpr double kTutorialMaxEE = 2.0;
constexpr int kTutorialTruncQ = 2;
constexpr unsigned kAutocorrelationLags = 10;

struct CycleQuality {
  double mean = 0;
  int p10 = 0, p50 = 0, p90 = 0;
};

struct MateFigures {
  double median_ee = 0;
  double maxee1_pass = 0;  // share of reads with at most 1 expected error
  int highest_quality = 0;
  int highest_first5 = 0;  // highest quality of cycles 1-5
  // [lag - 1]: correlation of a base's quality residual (its quality less
  // its cycle's mean) with the one `lag` cycles on, over every read.
  std::array<double, kAutocorrelationLags> autocorrelation{};
  std::vector<CycleQuality> by_cycle;
  std::vector<double> ee_quantiles;  // expected errors at 0, 5, ... 100%
};

struct RunFigures {
  uint64_t pairs = 0;
  MateFigures mate[2];
  double tutorial_pass = 0;      // pairs passing both mates' filter
  double mates_correlation = 0;  // of a pair's mean qualities
  // Where the mates overlap: the true error rate by quality (NaN where
  // too few bases were seen), the pairs that overlapped and the indel rate.
  std::array<std::array<double, kQualityLevels>, 2> true_error{};
  std::array<std::array<uint64_t, kQualityLevels>, 2> true_error_bases{};
  uint64_t overlapping = 0;
  double indel_rate = 0;
};

// Every figure of the first `max_pairs` pairs (0: all) of R1 and R2.
RunFigures MeasureRun(const std::string &r1_path, const std::string &r2_path,
                      uint64_t max_pairs = 0);

// Expected errors of a read's first `length` qualities: sum of 10^(-Q/10).
double ExpectedErrors(const std::string &qualities, size_t length);

// The figures as a tab-separated table: figure, then R1 and R2 (or one
// value), one run per column group; `names` heads the runs.
std::string FiguresTable(const std::vector<const RunFigures *> &runs,
                         const std::vector<std::string> &names);

}  // namespace reads
