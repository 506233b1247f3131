#include "reads/long_read_profile.h"

namespace reads {

namespace {

// Measured by scripts/measure-ccs-qualities.py on r-bioc-dada2's
// extdata/samPB.fastq.gz (500 full-length 16S CCS reads): the per-read
// mean quality at quantiles 0, 2.5%, .. 100%.
constexpr double kCcsMeanQuality[] = {
    71.90, 77.96, 80.85, 82.15, 83.57, 84.48, 85.29, 86.02, 86.84, 87.32, 87.87,
    88.42, 88.81, 89.18, 89.46, 89.70, 89.91, 90.19, 90.36, 90.55, 90.80, 90.88,
    91.03, 91.15, 91.32, 91.43, 91.55, 91.63, 91.84, 91.93, 92.06, 92.14, 92.22,
    92.35, 92.40, 92.48, 92.57, 92.62, 92.73, 92.82, 92.95};
// The same reads' bases at each quality from Q4 (the lowest written) to Q92.
constexpr int kCcsLowestQuality = 4;
constexpr unsigned kCcsLowQualityCounts[] = {
    66,   73,   60,   62,   68,   75,   85,   88,   93,   110,  122,  104,
    128,  131,  160,  131,  178,  176,  211,  186,  210,  234,  249,  256,
    301,  334,  337,  342,  356,  419,  408,  486,  492,  487,  558,  536,
    636,  619,  706,  723,  752,  735,  901,  920,  916,  1020, 1077, 1124,
    1118, 1201, 1240, 1289, 1397, 1391, 1588, 1574, 1641, 1687, 1792, 1840,
    1851, 1928, 2009, 2120, 2174, 2263, 2337, 2443, 2439, 2521, 2542, 2739,
    2856, 2931, 2973, 3020, 3124, 3248, 3328, 3463, 3506, 3554, 3645, 3642,
    3828, 3870, 3973, 4056, 4175};

const LongReadProfile kProfiles[] = {
    {"hifi",
     LongQualities::kConsensus,
     93,
     {kCcsMeanQuality, sizeof kCcsMeanQuality / sizeof(double)},
     {kCcsLowQualityCounts, sizeof kCcsLowQualityCounts / sizeof(unsigned),
      kCcsLowestQuality},
     // samPB: 24.9% of the bases below Q93 lie in runs of 3+, which hold
     // 15.7% of all bases: (0.249 / 0.157) / (0.751 / 0.843).
     1.78,
     0, 0, 0, 0, 0, 1.0,
     0.5,  // homopolymer indels: deletions and insertions alike
     0.8,  // outside runs, substitutions
     0.5,
     "m84001_261217_000000"},
    {"ont",
     LongQualities::kPerReadLevel,
     50,
     {nullptr, 0},
     {nullptr, 0, 0},
     1.0,
     // Identity 98.5% on average (Q18.2), 98-99% within one sd or so.
     18.2, 1.2,
     // Stated mean quality about 4 dB above the true one.
     4.0,
     5.0,
     10.0,
     3.0,
     0.8,  // in runs, deletions dominate
     0.5,
     0.6,
     ""},
};

}  // namespace

const LongReadProfile *FindLongReadProfile(const std::string &name) {
  for (const LongReadProfile &profile : kProfiles)
    if (name == profile.name) return &profile;
  return nullptr;
}

}  // namespace reads
