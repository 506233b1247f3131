// Qualities and errors drawn as waiting times: the budget is exponential,
// a run of qualities keeps its row's diagonal and an error falls at the
// rate of its quality, and the fast walks give the reference's reads, draw
// for draw, on the built-in profiles and on tables at their edges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reads/builtin_models.h"
#include "reads/quality_chain.h"
#include "reads/quality_model.h"

namespace {

using reads::kQualityLevels;
using reads::QualityChain;
using reads::QualityModel;
using reads::ReadRandom;

// A count n of probability p lies within this many binomial sds of n p
// unless the sampler is wrong (a miss by chance: below 1e-6 per check).
constexpr double kSds = 5.0;

void ExpectBinomial(uint64_t seen, uint64_t n, double p, const std::string &what) {
  const double sd = std::sqrt(n * p * (1 - p));
  EXPECT_LE(std::fabs(double(seen) - n * p), kSds * sd + 1e-9)
      << what << ": " << seen << " of " << n << ", expected p " << p;
}

// Rows at the edges, in one class of three qualities over 40 cycles of
// windows of 10: 38 always stays in the first windows and always leaves
// for 20 or 12 in the later ones, 20 stays with 0.6, 12 never stays; 12's
// row is empty in window 2 (the start row stands in). Error rates 0, 1 and
// between.
QualityModel EdgeModel() {
  QualityModel model = reads::EmptyQualityModel(1, 40, 10);
  model.class_weight = {1.0};
  for (reads::MateModel &mate : model.mate) {
    mate.start[0][38] = 0.5, mate.start[0][20] = 0.3, mate.start[0][12] = 0.2;
    for (unsigned w = 0; w < model.windows(); ++w) {
      if (w < 2)
        mate.move[0][w][38][38] = 1.0;
      else
        mate.move[0][w][38][20] = 0.7, mate.move[0][w][38][12] = 0.3;
      mate.move[0][w][20][20] = 0.6, mate.move[0][w][20][38] = 0.4;
      if (w != 2) mate.move[0][w][12][38] = 0.9, mate.move[0][w][12][20] = 0.1;
    }
    mate.error_rate.fill(0.0);
    mate.error_rate[12] = 1.0;
    mate.error_rate[20] = 0.05;
  }
  return model;
}

struct NamedModel {
  std::string name;
  QualityModel model;
};

std::vector<NamedModel> Models() {
  QualityModel binned = *reads::BuiltinQualityModel("miseq250");
  binned.binned = true;
  return {{"miseq250", *reads::BuiltinQualityModel("miseq250")},
          {"miseq300", *reads::BuiltinQualityModel("miseq300")},
          {"miseq250 binned", binned},
          {"edges", EdgeModel()}};
}

// Both walks on the same seeds: the same qualities and error cycles, and
// the generator left at the same draw.
TEST(QualityRuns, FastWalksGiveTheReferencesReads) {
  for (const NamedModel &named : Models()) {
    for (int mate = 0; mate < 2; ++mate) {
      for (unsigned length : {1u, 9u, 10u, 11u, 150u, named.model.cycles + 30}) {
        for (bool nominal : {false, true}) {
          SCOPED_TRACE(named.name + " R" + std::to_string(mate + 1) + " length " +
                       std::to_string(length) + (nominal ? " nominal" : ""));
          const QualityChain chain(named.model, mate, length, nominal);
          const reads::ClassPicker picker(named.model);
          ReadRandom fast_random(length * 7 + mate), plain_random = fast_random;
          std::vector<uint8_t> fast(length + reads::kStateSlack);
          std::vector<uint8_t> plain(length + reads::kStateSlack);
          std::vector<uint32_t> fast_errors(length), plain_errors(length);
          for (int read = 0; read < 300; ++read) {
            const unsigned pair = picker.Draw(fast_random);
            ASSERT_EQ(picker.Draw(plain_random), pair);
            chain.DrawStatesFast(pair, fast_random, fast.data());
            chain.DrawStatesReference(pair, plain_random, plain.data());
            ASSERT_EQ(std::vector<uint8_t>(fast.begin(), fast.begin() + length),
                      std::vector<uint8_t>(plain.begin(), plain.begin() + length))
                << "read " << read;
            const unsigned n = chain.ErrorCyclesFast(fast.data(), fast_random,
                                                     fast_errors.data());
            ASSERT_EQ(chain.ErrorCyclesReference(plain.data(), plain_random,
                                                 plain_errors.data()),
                      n) << "read " << read;
            for (unsigned i = 0; i < n; ++i)
              ASSERT_EQ(fast_errors[i], plain_errors[i]) << "read " << read;
            ASSERT_EQ(fast_random.Next32(), plain_random.Next32()) << "read " << read;
          }
        }
      }
    }
  }
}

// The budget is exponential with mean 1 nat: its tail at 0.1, 1, 3 and 8
// nat and its mean.
TEST(QualityRuns, BudgetIsExponential) {
  ReadRandom random(5);
  constexpr uint64_t kDraws = 1000000;
  const double tails[] = {0.1, 1.0, 3.0, 8.0};
  uint64_t above[4] = {};
  double sum = 0;
  for (uint64_t i = 0; i < kDraws; ++i) {
    const double nats =
        double(reads::DrawBudget(random, reads::LogSteps())) / reads::kHazardScale;
    sum += nats;
    for (int t = 0; t < 4; ++t) above[t] += nats > tails[t];
  }
  for (int t = 0; t < 4; ++t)
    ExpectBinomial(above[t], kDraws, std::exp(-tails[t]),
                   "above " + std::to_string(tails[t]) + " nat");
  // The sd of an exponential is its mean.
  EXPECT_NEAR(sum / kDraws, 1.0, kSds / std::sqrt(double(kDraws)));
  EXPECT_EQ(reads::HazardOf(1.0), 0u);
  EXPECT_EQ(reads::HazardOf(0.0), reads::kNeverHazard);
  EXPECT_NEAR(double(reads::HazardOf(std::exp(-2.5))) / reads::kHazardScale, 2.5, 1e-9);
}

// Errors fall at their quality's rate on reads of one quality, one run each
// (the fast walk's whole-run jumps) and alternating with a quality of rate
// 0 (runs of one cycle); rate 1 errs at every cycle.
TEST(QualityRuns, ErrorsFallAtTheirQualitysRate) {
  QualityModel model = EdgeModel();
  for (int q : {30, 35}) model.mate[0].error_rate[q] = q == 30 ? 0.002 : 0.3;
  const unsigned length = 200;
  const QualityChain chain(model, 0, length, false);
  const struct {
    int quality;
    bool alternating;  // with quality 38, of rate 0
    double rate;
  } cases[] = {{30, false, 0.002}, {35, false, 0.3}, {20, true, 0.05},
               {35, true, 0.3},    {38, false, 0.0}, {12, true, 1.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE("Q" + std::to_string(c.quality) + (c.alternating ? " alternating" : ""));
    std::vector<uint8_t> states(length);
    for (unsigned x = 0; x < length; ++x)
      states[x] = uint8_t(c.alternating && x % 2 ? 38 : c.quality);
    const unsigned at_quality = c.alternating ? length / 2 : length;
    ReadRandom random(17);
    std::vector<uint32_t> cycles(length);
    uint64_t errors = 0, bases = 0, misplaced = 0;
    for (int read = 0; read < 5000; ++read) {
      const unsigned n = chain.ErrorCycles(states.data(), random, cycles.data());
      errors += n;
      bases += at_quality;
      for (unsigned i = 0; i < n; ++i) misplaced += states[cycles[i]] != c.quality;
    }
    EXPECT_EQ(misplaced, 0u);
    ExpectBinomial(errors, bases, c.rate, "errors");
  }
}

// Rows at the edges hold on the fast path: a quality that always stays
// never leaves within its windows, one that never stays always leaves, and
// a row left empty draws from the start row.
TEST(QualityRuns, EdgeRowsStayLeaveAndFallBack) {
  const QualityModel model = EdgeModel();
  const QualityChain chain(model, 0, 40, false);
  ReadRandom random(23);
  std::vector<uint8_t> states(40 + reads::kStateSlack);
  uint64_t from12_window2 = 0, to38 = 0, to20 = 0, to12 = 0;
  for (int read = 0; read < 20000; ++read) {
    chain.DrawStates(0, random, states.data());
    for (unsigned x = 1; x < 40; ++x) {
      const int before = states[x - 1], now = states[x];
      // Always stays in windows 0 and 1 (cycles 0-14), never after.
      if (before == 38) {
        ASSERT_EQ(now == 38, x < 15) << "cycle " << x;
      }
      if (before == 12 && model.WindowOf(x) != 2) {
        ASSERT_NE(now, 12) << "cycle " << x;
      }
      if (before == 12 && model.WindowOf(x) == 2) {
        ++from12_window2;
        to38 += now == 38, to20 += now == 20, to12 += now == 12;
      }
    }
  }
  ExpectBinomial(to38, from12_window2, 0.5, "12 to 38 by the start row");
  ExpectBinomial(to20, from12_window2, 0.3, "12 to 20 by the start row");
  ExpectBinomial(to12, from12_window2, 0.2, "12 stays by the start row");
}

}  // namespace
