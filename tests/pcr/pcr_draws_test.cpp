// The cycle engine's draws and rates against the distributions they claim:
// the binomial and Poisson samplers, a cycle's duplication (binomial while
// few), the plateau and the short strands' chance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pcr/pcr_random.h"
#include "pcr/polymerase.h"
#include "pcr/tube.h"
#include "seq/seqdb.h"
#include "util/progress.h"
#include "util/random.h"

namespace {

struct Moments {
  double mean = 0;
  double variance = 0;
};

template <class Draw>
Moments Sample(unsigned count, Draw draw) {
  double sum = 0, squares = 0;
  for (unsigned i = 0; i < count; ++i) {
    const double x = double(draw());
    sum += x;
    squares += x * x;
  }
  Moments m;
  m.mean = sum / count;
  m.variance = squares / count - m.mean * m.mean;
  return m;
}

// Sample mean within 5 standard errors, sample variance within 5 of its
// own (about variance x sqrt(2 / count) for these near-normal counts): a
// sampler off by one, on the wrong tail or with the wrong spread fails.
void ExpectMoments(const Moments &m, double mean, double variance,
                   unsigned count, const std::string &what) {
  EXPECT_NEAR(m.mean, mean, 5.0 * std::sqrt(variance / count)) << what;
  EXPECT_NEAR(m.variance, variance, 5.0 * variance * std::sqrt(2.0 / count))
      << what;
}

TEST(PcrDraws, BinomialAndPoissonHaveTheirMeansAndVariances) {
  constexpr unsigned kDraws = 20000;
  struct Case {
    uint64_t n;
    double p;
  };
  for (const Case c : {Case{200, 0.3}, Case{500, 0.9}, Case{7, 0.5},
                       Case{1000, 0.002}}) {
    SeedRandom(11);
    const Moments m = Sample(kDraws, [&] { return pcr::Binomial(c.n, c.p); });
    ExpectMoments(m, c.n * c.p, c.n * c.p * (1 - c.p), kDraws,
                  "Binomial(" + std::to_string(c.n) + ", " +
                      std::to_string(c.p) + ")");
  }
  for (const double mean : {0.7, 5.0, 63.0, 64.0, 2500.0}) {
    SeedRandom(12);
    const Moments m = Sample(kDraws, [&] { return pcr::Poisson(mean); });
    ExpectMoments(m, mean, mean, kDraws, "Poisson(" + std::to_string(mean) + ")");
  }
}

TEST(PcrDraws, EdgeCasesDrawNothingStrange) {
  SeedRandom(1);
  EXPECT_EQ(pcr::Binomial(0, 0.5), 0u);
  EXPECT_EQ(pcr::Binomial(40, 0.0), 0u);
  EXPECT_EQ(pcr::Binomial(40, 1.0), 40u);
  EXPECT_EQ(pcr::Poisson(0.0), 0u);
  const double cumulative[] = {0.0, 0.0, 3.0, 3.0, 4.0};
  for (int i = 0; i < 1000; ++i) {
    const uint32_t picked = pcr::PickCumulative(cumulative, 5);
    EXPECT_TRUE(picked == 2 || picked == 4) << picked;  // weights 3 and 1
  }
}

TEST(PcrRates, PlateauAndShortStrandsFollowTheirFormulas) {
  const pcr::Polymerase &taq = *pcr::FindPolymerase("taq");
  // Far below the plateau the efficiency is the one given; at the plateau
  // molecules it is half; a bias scales it, never above 1.
  EXPECT_DOUBLE_EQ(pcr::CycleEfficiency(0.9, 1.0, 0.0), 0.9);
  EXPECT_DOUBLE_EQ(pcr::CycleEfficiency(0.9, 1.0, pcr::kPlateauMolecules), 0.45);
  EXPECT_DOUBLE_EQ(pcr::CycleEfficiency(0.9, 0.5, 0.0), 0.45);
  EXPECT_DOUBLE_EQ(pcr::CycleEfficiency(0.9, 2.0, 0.0), 1.0);
  // Short strands: the fixed part plus length over what the time covers.
  const double at30 = pcr::StopShortChance(taq, 292, 30.0);
  const double at180 = pcr::StopShortChance(taq, 292, 180.0);
  const double cut30 = 292.0 / (taq.extension_rate * 30.0);
  EXPECT_DOUBLE_EQ(at30, pcr::kFixedStopShort + (1 - pcr::kFixedStopShort) * cut30);
  EXPECT_GT(at30 / at180, 3.0);
  EXPECT_DOUBLE_EQ(pcr::StopShortChance(taq, 100000, 1.0), 1.0);
}

TEST(PcrPolymerases, PresetsHaveSpectraThatSumToOneAndTheirRanking) {
  for (const char *name : {"taq", "kapa_hifi", "phusion", "q5"}) {
    const pcr::Polymerase *p = pcr::FindPolymerase(name);
    ASSERT_NE(p, nullptr) << name;
    double sum = 0;
    for (double share : p->spectrum) sum += share;
    EXPECT_NEAR(sum, 1.0, 1e-12) << name;
  }
  EXPECT_EQ(pcr::FindPolymerase("pfu"), nullptr);
  // High fidelity: at least 3 times fewer errors than Taq for KAPA, 10 for
  // Phusion and Q5, as the published rates say.
  const double taq = pcr::FindPolymerase("taq")->error_rate;
  EXPECT_LE(pcr::FindPolymerase("kapa_hifi")->error_rate * 3, taq);
  EXPECT_LE(pcr::FindPolymerase("phusion")->error_rate * 10, taq);
  EXPECT_LT(pcr::FindPolymerase("q5")->error_rate,
            pcr::FindPolymerase("phusion")->error_rate);
  // Each class changes two letters into their partners.
  EXPECT_EQ(pcr::SubstitutedLetter('A', pcr::SubstitutionClass::kAtoG_TtoC), 'G');
  EXPECT_EQ(pcr::SubstitutedLetter('T', pcr::SubstitutionClass::kAtoG_TtoC), 'C');
  EXPECT_EQ(pcr::SubstitutedLetter('G', pcr::SubstitutionClass::kCtoT_GtoA), 'A');
  EXPECT_FALSE(pcr::ClassApplies('C', pcr::SubstitutionClass::kAtoG_TtoC));
}

// One cycle of one species below kBinomialBelow: the new molecules are a
// binomial of the templates with chance efficiency x (1 - stop short).
TEST(PcrTube, FewTemplatesDuplicateBinomially) {
  const std::string sequence(292, 'A');
  SeqDB species;
  species.Init(true);
  species.AddSeq("sp0/ab=1/name=a", sequence.data(), unsigned(sequence.size()));
  pcr::PcrSettings settings;
  settings.templates = 500;
  settings.cycles = 1;
  settings.efficiency = 0.5;
  settings.elongation_seconds = 30;
  const SimParams params;
  const double efficiency = pcr::CycleEfficiency(0.5, 1.0, 500);
  const double chance =
      efficiency *
      (1 - pcr::StopShortChance(*pcr::FindPolymerase("taq"), 292, 30));
  constexpr unsigned kTubes = 4000;
  SetProgressQuiet(true);
  SeedRandom(5);
  const Moments m = Sample(kTubes, [&] {
    pcr::TubeResult tube;
    pcr::RunTube(species, {1.0f}, settings, params, tube);
    return tube.info[0].molecules - 500;
  });
  ExpectMoments(m, 500 * chance, 500 * chance * (1 - chance), kTubes,
                "one cycle of 500 templates");
}

}  // namespace

namespace {

TEST(PcrPrimerBias, LabelsGiveTheFactorPerSubstitution) {
  struct Case {
    const char *label;
    double bias;
  };
  for (const Case c : {Case{"sp0/ab=1/name=x", 1.0},
                       Case{"sp0/ab=1/name=x/primer_diffs=1,0", 0.1},
                       Case{"sp0/ab=1/name=x/primer_diffs=0,1", 0.1},
                       Case{"sp0/ab=1/name=x/primer_diffs=2,1/made=v", 0.001}})
    EXPECT_DOUBLE_EQ(pcr::PrimerBias(c.label), c.bias) << c.label;
}

// Two species of equal templates, one with a primer site substitution: its
// products come from originals copied kPrimerDiffFactor as often, so it
// ends at b + (1 - b) x (templates / the other's end) of the other.
TEST(PcrPrimerBias, ASubstitutionUnderCountsBySuchAFactor) {
  std::string a, b;
  SeedRandom(2);
  for (int i = 0; i < 292; ++i) {
    a += "ACGT"[Random32() >> 30];
    b += "ACGT"[Random32() >> 30];
  }
  SeqDB species;
  species.Init(true);
  species.AddSeq("sp0/ab=1/name=a", a.data(), unsigned(a.size()));
  species.AddSeq("sp1/ab=1/name=b/primer_diffs=0,1", b.data(), unsigned(b.size()));
  pcr::PcrSettings settings;
  settings.templates = 200000;
  settings.cycles = 30;
  SetProgressQuiet(true);
  pcr::TubeResult tube;
  pcr::RunTube(species, {1.0f, 1.0f}, settings, SimParams(), tube);
  const double plain = tube.info[0].molecules;
  const double factor = pcr::kPrimerDiffFactor;
  EXPECT_NEAR(tube.info[1].molecules / plain,
              factor + (1 - factor) * 100000.0 / plain, 0.002);
}

}  // namespace
