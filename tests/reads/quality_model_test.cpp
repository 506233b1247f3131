// The read model's pieces on their own: a profile file reads back as it was
// written, the alias tables and the quality chain draw what their tables
// say, and a pair's class is shared by its mates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reads/builtin_models.h"
#include "reads/quality_chain.h"
#include "reads/quality_model.h"
#include "support/test_files.h"

namespace {

using reads::kQualityLevels;
using reads::QualityModel;

// A draw count n with probability p lies within this many binomial sds of
// n p unless the sampler is wrong (a miss by chance: below 1e-6 per check).
constexpr double kSds = 5.0;

void ExpectBinomial(uint64_t seen, uint64_t n, double p, const std::string &what) {
  const double sd = std::sqrt(n * p * (1 - p));
  EXPECT_LE(std::fabs(double(seen) - n * p), kSds * sd + 1e-9)
      << what << ": " << seen << " of " << n << ", expected p " << p;
}

// Two qualities, 20 and 38, in two classes: class 0 starts at 38 and
// stays with 0.9, class 1 starts at 20 and stays with 0.7.
QualityModel TwoStateModel() {
  QualityModel model = reads::EmptyQualityModel(2, 50, 10);
  model.class_weight = {0.75, 0.0, 0.0, 0.25};
  for (reads::MateModel &mate : model.mate) {
    mate.start[0][38] = 1.0;
    mate.start[1][20] = 1.0;
    for (unsigned w = 0; w < model.windows(); ++w) {
      mate.move[0][w][38][38] = 0.9, mate.move[0][w][38][20] = 0.1;
      mate.move[0][w][20][20] = 0.5, mate.move[0][w][20][38] = 0.5;
      mate.move[1][w][20][20] = 0.7, mate.move[1][w][20][38] = 0.3;
      mate.move[1][w][38][38] = 0.2, mate.move[1][w][38][20] = 0.8;
    }
    mate.error_rate[20] = 0.0123;
  }
  return model;
}

TEST(QualityModel, FileReadsBackAsWritten) {
  QualityModel model = TwoStateModel();
  model.name = "two-state";
  model.mate[1].insertion_rate = 2e-5;
  model.mate[0].substitution[0] = {0.0, 0.5, 0.25, 0.25};
  const std::string text = reads::QualityModelText(model, "a test\nof two lines");
  const std::string dir = testing_support::MakeTempDir();
  testing_support::WriteFile(dir + "/two.profile", text);
  const QualityModel back = reads::ReadQualityModel(dir + "/two.profile");
  EXPECT_EQ(reads::QualityModelText(back, "a test\nof two lines"), text);
  EXPECT_EQ(back.name, "two-state");
  EXPECT_DOUBLE_EQ(back.mate[0].error_rate[20], 0.0123);
  EXPECT_DOUBLE_EQ(back.mate[1].move[1][4][20][38], 0.3);
}

TEST(QualityModel, AliasTableDrawsItsWeights) {
  const std::vector<double> weights = {0.5, 0.0, 0.3, 0.15, 0.05};
  const reads::AliasTable table(weights);
  reads::ReadRandom random(7);
  constexpr uint64_t kDraws = 1000000;
  std::vector<uint64_t> seen(weights.size());
  for (uint64_t i = 0; i < kDraws; ++i) ++seen[table.Draw(random.Next32())];
  EXPECT_EQ(seen[1], 0u);
  for (size_t k = 0; k < weights.size(); ++k)
    ExpectBinomial(seen[k], kDraws, weights[k], "value " + std::to_string(k));
}

// The chain's transitions and the class mix are the tables'; a class is
// drawn once per cluster, so it shows in the start of every read.
TEST(QualityModel, ChainFollowsItsTransitionTables) {
  const QualityModel model = TwoStateModel();
  const reads::QualityChain chain(model, 0, 50, false);
  const reads::ClassPicker picker(model);
  reads::ReadRandom random(11);
  constexpr int kReads = 20000;
  uint64_t class0 = 0, from38 = 0, stay38 = 0, from20_c1 = 0, stay20_c1 = 0;
  std::string q(50, ' ');
  for (int r = 0; r < kReads; ++r) {
    const unsigned pair = picker.Draw(random);
    const unsigned c = model.MateClass(pair, 0);
    chain.Draw(pair, random, &q[0]);
    class0 += c == 0;
    EXPECT_EQ(q[0] - 33, c == 0 ? 38 : 20);
    for (size_t x = 1; x < q.size(); ++x) {
      if (c == 0 && q[x - 1] - 33 == 38) ++from38, stay38 += q[x] - 33 == 38;
      if (c == 1 && q[x - 1] - 33 == 20) ++from20_c1, stay20_c1 += q[x] - 33 == 20;
    }
  }
  ExpectBinomial(class0, kReads, 0.75, "class 0");
  ExpectBinomial(stay38, from38, 0.9, "38 stays, class 0");
  ExpectBinomial(stay20_c1, from20_c1, 0.7, "20 stays, class 1");
  // Measured error rates are used unless nominal ones are asked for.
  EXPECT_EQ(chain.thresholds()[20], uint32_t(std::ldexp(0.0123, 32)));
  const reads::QualityChain nominal(model, 0, 50, true);
  EXPECT_EQ(nominal.thresholds()[20], uint32_t(std::ldexp(0.01, 32)));
}

// The built-in MiSeq tables: every row a distribution, the first cycles
// capped below the top, the error rates as measured on the real run: R2's
// optimistic in the middle, R1's about right there, both pessimistic at
// the top.
TEST(QualityModel, BuiltinMiseqIsWellFormed) {
  for (const char *name : {"miseq250", "miseq300"}) {
    SCOPED_TRACE(name);
    const QualityModel &model = *reads::BuiltinQualityModel(name);
    EXPECT_EQ(model.cycles, std::string(name) == "miseq250" ? 250u : 300u);
    for (int m = 0; m < 2; ++m) {
      const reads::MateModel &mate = model.mate[m];
      for (const reads::QualityRow &row : mate.start) {
        double sum = 0;
        for (int q = 0; q < kQualityLevels; ++q) sum += row[q];
        EXPECT_NEAR(sum, 1.0, 1e-9);
        for (int q = 35; q < kQualityLevels; ++q) EXPECT_EQ(row[q], 0.0) << q;
      }
      // R1 within a factor 1.5 of the claim at Q20 and Q30, R2 over twice it.
      for (int q : {20, 30}) {
        const double ratio = mate.error_rate[q] / reads::NominalErrorRate(q);
        if (m == 0) {
          EXPECT_GT(ratio, 1 / 1.5) << q;
          EXPECT_LT(ratio, 1.5) << q;
        } else {
          EXPECT_GT(ratio, 2.0) << q;
        }
      }
      EXPECT_LT(mate.error_rate[38], reads::NominalErrorRate(38) / 5);
      EXPECT_LE(mate.insertion_rate + mate.deletion_rate, 2e-5);
    }
  }
  const QualityModel &novaseq = *reads::BuiltinQualityModel("novaseq150");
  EXPECT_TRUE(novaseq.binned);
  EXPECT_EQ(novaseq.cycles, 150u);
}

}  // namespace
