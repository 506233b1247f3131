/*
 * Tests the multinomial read sampler and the chimera share weighting that feeds it. SampleReads
 * takes one weight per record, a depth and a ReadRandom, and returns one count per record.
 * Parameterized cases check that the counts add up to the depth and leave zero-weight records
 * empty. A repeated-draw test checks each count's binomial mean and variance, and a pinned seed
 * fixes the draw order. ChimeraShareWeights turns abundances and chimera flags into weights plus
 * an outcome, and its weights are passed through SampleReads to check the chimera share the reads
 * actually get.
 */
#include "reads/reads_sample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

using namespace reads;

namespace {

// One sampler input: a weight per record and the number of reads to draw; name becomes the test's
// suffix.
struct SampleCase {
  const char *name;
  std::vector<double> weights;
  uint64_t depth;
};

// Edge inputs: depths of 0 and 1, zero weights before, between and after the nonzero ones, a depth
// of 4294967295, weights 600 orders of magnitude apart, and 3000 equal records.
const SampleCase kSampleCases[] = {
    {"OneRecord", {2.5}, 1000},
    {"ZeroDepth", {1, 2, 3}, 0},
    {"OneRead", {1, 2, 3}, 1},
    {"ZerosAround", {0, 0, 3, 0, 1, 0}, 100000},
    {"TrailingZeros", {3, 1, 0, 0}, 4294967295u},
    {"TinyBesideHuge", {1e-300, 1, 1e300}, 1000000},
    {"ManyEqual", std::vector<double>(3000, 1.0), 10000000},
};

// Failures name the case rather than dump its bytes.
void PrintTo(const SampleCase &c, std::ostream *os) { *os << c.name; }

class SampleReadsTest : public ::testing::TestWithParam<SampleCase> {};

// Seed 3 is fixed so a failure repeats, but the checks themselves should hold for any seed.
TEST_P(SampleReadsTest, CountsAddUpToTheDepthAndSkipZeroWeights) {
  const SampleCase &c = GetParam();
  ReadRandom random(3);
  const std::vector<uint64_t> reads = SampleReads(c.weights, c.depth, random);
  // One count per input record, zero-weight ones included, so count i lines up with weight i.
  ASSERT_EQ(reads.size(), c.weights.size());
  EXPECT_EQ(std::accumulate(reads.begin(), reads.end(), uint64_t(0)), c.depth);
  for (size_t i = 0; i < reads.size(); ++i) {
    if (c.weights[i] == 0.0) {
      EXPECT_EQ(reads[i], 0u) << "record " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Weights, SampleReadsTest, ::testing::ValuesIn(kSampleCases),
    [](const ::testing::TestParamInfo<SampleCase> &info) {
      // Each case name serves as the generated test name, so the names must stay unique and use
      // only letters, digits and underscores.
      return std::string(info.param.name);
    });

// Each count of a multinomial is Binomial(depth, w_i / W): its mean and
// variance over many seeded repeats, within 5 standard deviations.
TEST(SampleReads, EachCountHasItsBinomialMeanAndVariance) {
  // The weights total 20.5, so record 5 has p = 10/20.5 ≈ 0.488. The two zero weights must give a
  // mean of 0 and a variance of 0.
  const std::vector<double> weights = {1, 2, 0, 3, 4, 10, 0.5};
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
  constexpr uint64_t kDepth = 1000;
  constexpr int kRepeats = 20000;
  // Running sums of counts and of squared counts yield the mean and variance without keeping every
  // repeat.
  std::vector<double> sum(weights.size()), squares(weights.size());
  // One generator serves all repeats, so each repeat continues the stream rather than redrawing
  // the same counts.
  ReadRandom random(11);
  for (int r = 0; r < kRepeats; ++r) {
    const std::vector<uint64_t> reads = SampleReads(weights, kDepth, random);
    for (size_t i = 0; i < reads.size(); ++i) {
      sum[i] += double(reads[i]);
      squares[i] += double(reads[i]) * double(reads[i]);
    }
  }
  for (size_t i = 0; i < weights.size(); ++i) {
    const double p = weights[i] / total;
    const double mean = sum[i] / kRepeats;
    // Variance over the repeats, computed as E[X²] − mean².
    const double variance = squares[i] / kRepeats - mean * mean;
    const double true_variance = kDepth * p * (1.0 - p);
    // The tolerance is 5 standard errors of the mean, sqrt(var/kRepeats). For record 5 the
    // variance is 1000·0.488·0.512 ≈ 250, giving about 0.56. The +1e-12 keeps the bound above zero
    // for zero-weight records, whose true variance is 0.
    EXPECT_NEAR(mean, kDepth * p, 5.0 * std::sqrt(true_variance / kRepeats) + 1e-12)
        << "record " << i;
    // A sample variance over n repeats has a relative spread of about sqrt(2/n), here 0.01, so 5
    // of those gives a 5% band.
    EXPECT_NEAR(variance, true_variance,
                5.0 * true_variance * std::sqrt(2.0 / kRepeats) + 1e-12)
        << "record " << i;
  }
}

// The draw order is part of what a seed produces.
TEST(SampleReads, CountsForSeedOne) {
  // The weights total 100, so the expected counts are 50, 0, 10, 200 and 740. The pinned counts
  // sit near them.
  ReadRandom random(1);
  EXPECT_EQ(SampleReads({5, 0, 1, 20, 74}, 1000, random),
            (std::vector<uint64_t>{50, 0, 9, 203, 738}));
}

// Each case must exit with code 1 and print a matching message to stderr, which EXPECT_EXIT
// matches as a regular expression. Record numbers in the messages count from 1. Two weights of
// 1e308 add up to infinity.
TEST(SampleReads, DiesOnWeightsItCannotDrawFrom) {
  const struct {
    std::vector<double> weights;
    uint64_t depth;
    const char *message;
  } cases[] = {
      {{0, 0}, 5, "Cannot draw 5 reads: every record has abundance 0"},
      {{}, 1, "Cannot draw 1 reads"},
      {{1, -1}, 5, "Read weight -1 of record 2 is not a finite number"},
      {{1, std::nan("")}, 5, "Read weight nan of record 2"},
      {{INFINITY}, 5, "Read weight inf of record 1"},
      {{1e308, 1e308}, 5, "add up to more than a double can hold"},
  };
  for (const auto &c : cases) {
    ReadRandom random(1);
    EXPECT_EXIT(SampleReads(c.weights, c.depth, random),
                ::testing::ExitedWithCode(1), c.message);
  }
}

// With depth 0, all-zero weights give zero counts instead of the exit that the same weights cause
// at depth 5.
TEST(SampleReads, ZeroDepthWithoutWeightIsNoReads) {
  ReadRandom random(1);
  EXPECT_EQ(SampleReads({0, 0}, 0, random), (std::vector<uint64_t>{0, 0}));
}

// One weighting case: abundances and chimera flags in, expected weights and outcome out.
struct ShareCase {
  const char *name;
  std::vector<double> abundances;
  std::vector<bool> is_chimera;
  double share;
  std::vector<double> weights;  // expected
  ChimeraShareOutcome outcome;
};

// In ZeroChimeraKeepsZero the species total 8 and the chimeras 2, so the factor is 0.5/0.5·8/2 =
// 4: 2 becomes 8 and 0 stays 0. With no chimera weight, a nonzero share reports kNoChimeraWeight,
// while a share of 0 reports kApplied.
const ShareCase kShareCases[] = {
    // Species 40, chimeras 4 scaled by 0.25/0.75 * 40/4 = 10/3.
    {"QuarterOfTheReads", {10, 1, 30, 3}, {false, true, false, true}, 0.25,
     {10, 10.0 / 3.0, 30, 10.0}, ChimeraShareOutcome::kApplied},
    {"ZeroShareSilencesChimeras", {10, 1, 30, 3}, {false, true, false, true}, 0.0,
     {10, 0, 30, 0}, ChimeraShareOutcome::kApplied},
    {"ZeroChimeraKeepsZero", {8, 0, 2}, {false, true, true}, 0.5,
     {8, 0, 8}, ChimeraShareOutcome::kApplied},
    {"NoChimera", {10, 30}, {false, false}, 0.2, {10, 30},
     ChimeraShareOutcome::kNoChimeraWeight},
    {"NoChimeraZeroShare", {10, 30}, {false, false}, 0.0, {10, 30},
     ChimeraShareOutcome::kApplied},
    {"ChimerasOfWeightZero", {10, 0, 0}, {false, true, true}, 0.2, {10, 0, 0},
     ChimeraShareOutcome::kNoChimeraWeight},
    {"NoSpeciesWeight", {0, 2}, {false, true}, 0.2, {0, 2},
     ChimeraShareOutcome::kNoSpeciesWeight},
    {"Empty", {}, {}, 0.3, {}, ChimeraShareOutcome::kNoChimeraWeight},
};

// Failures name the case rather than dump its bytes.
void PrintTo(const ShareCase &c, std::ostream *os) { *os << c.name; }

class ChimeraShareTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ChimeraShareTest, ScalesOnlyTheChimeras) {
  const ShareCase &c = GetParam();
  const ReadWeights result = ChimeraShareWeights(c.abundances, c.is_chimera, c.share);
  EXPECT_EQ(result.outcome, c.outcome);
  ASSERT_EQ(result.weights.size(), c.weights.size());
  // EXPECT_DOUBLE_EQ allows a few ULPs of difference, since 10/3 is not exact in a double.
  for (size_t i = 0; i < c.weights.size(); ++i)
    EXPECT_DOUBLE_EQ(result.weights[i], c.weights[i]) << "record " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Shares, ChimeraShareTest, ::testing::ValuesIn(kShareCases),
    [](const ::testing::TestParamInfo<ShareCase> &info) {
      return std::string(info.param.name);
    });

// Through the sampler: a million reads put the chimeras' share within 5
// standard deviations of the share asked for.
TEST(ChimeraShareWeights, ReadsFollowTheShare) {
  // The species weights total 210 and the chimeras 4, so the chimeras are scaled by
  // 0.15/0.85·210/4 ≈ 9.26.
  const std::vector<double> abundances = {120, 60, 30, 0.4, 0.1, 1.5, 2};
  const std::vector<bool> is_chimera = {false, false, false, true, true, true, true};
  constexpr double kShare = 0.15;
  constexpr uint64_t kDepth = 1000000;
  const ReadWeights scaled = ChimeraShareWeights(abundances, is_chimera, kShare);
  ReadRandom random(DeriveReadSeed(0));
  const std::vector<uint64_t> reads = SampleReads(scaled.weights, kDepth, random);
  uint64_t chimera_reads = 0;
  for (size_t i = 0; i < reads.size(); ++i)
    if (is_chimera[i]) chimera_reads += reads[i];
  // The chimera reads are Binomial(1e6, 0.15), with a share standard deviation of
  // sqrt(0.15·0.85/1e6) ≈ 3.6e-4. The tolerance is therefore about 1.8e-3.
  EXPECT_NEAR(double(chimera_reads) / kDepth, kShare,
              5.0 * std::sqrt(kShare * (1 - kShare) / kDepth));
}

}  // namespace
