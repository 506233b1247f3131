// The options become the core's parameters in one place: each option lands
// in its own field, the defaults agree with the structs' own (which the
// module tests rely on), and the switches reach the modules that own them.
#include "app/core_params.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "align/mx.h"
#include "util/options.h"
#include "util/progress.h"

namespace {

class CoreParams : public ::testing::Test {
 protected:
  void TearDown() override {
    ParseOptionsForTest({"mivra"});
    SetProgressQuiet(false);
    SetMxGrowthLog(false);
  }
};

void ParseWords(std::vector<std::string> Words) {
  Words.insert(Words.begin(), "mivra");
  ParseOptionsForTest(Words);
}

TEST_F(CoreParams, DefaultsAreTheStructsOwn) {
  ParseWords({});
  const SimParams P = SimParamsFromOptions();
  const SimParams D;
  EXPECT_EQ(P.InputPath, D.InputPath);
  EXPECT_EQ(P.SpeciesRead.MinLength, D.SpeciesRead.MinLength);
  EXPECT_EQ(P.SpeciesRead.MaxLength, D.SpeciesRead.MaxLength);
  EXPECT_EQ(P.SpeciesRead.TruncLabels, D.SpeciesRead.TruncLabels);
  EXPECT_EQ(P.RandSeed, D.RandSeed);
  EXPECT_EQ(P.Iterations, D.Iterations);
  EXPECT_EQ(P.ChimerasPerIteration, D.ChimerasPerIteration);
  EXPECT_EQ(P.Words.WordLength, D.Words.WordLength);
  EXPECT_EQ(P.Words.Flank, D.Words.Flank);
  EXPECT_EQ(P.Abundance.Factor, D.Abundance.Factor);
  EXPECT_EQ(P.Abundance.FixedChimera, D.Abundance.FixedChimera);
  EXPECT_EQ(P.Abundance.NoisePct, D.Abundance.NoisePct);
  EXPECT_EQ(P.Abundance.ExpectedAbundance, D.Abundance.ExpectedAbundance);
  EXPECT_EQ(P.Accept.MinSegments, D.Accept.MinSegments);
  EXPECT_EQ(P.Accept.MaxSegments, D.Accept.MaxSegments);
  EXPECT_EQ(P.Accept.IdentityLow, D.Accept.IdentityLow);
  EXPECT_EQ(P.Accept.IdentityHigh, D.Accept.IdentityHigh);
  EXPECT_EQ(P.Accept.AcceptLimit, D.Accept.AcceptLimit);
  EXPECT_EQ(P.Accept.AcceptLimitGiven, D.Accept.AcceptLimitGiven);
  EXPECT_TRUE(P.Scores == D.Scores);
  EXPECT_TRUE(AlignScoresFromOptions() == AlignScores());
  EXPECT_EQ(P.Threads, D.Threads);
}

TEST_F(CoreParams, EachOptionLandsInItsField) {
  const struct {
    std::vector<std::string> Words;
    std::function<bool(const SimParams &)> Holds;
  } Cases[] = {
      {{"--input", "in.fa", "--output", "out.fa", "--accout", "acc.fa"},
       [](const SimParams &P) {
         return P.InputPath == "in.fa" && P.OutputPath == "out.fa" &&
                P.AccOutPath == "acc.fa";
       }},
      {{"--minlen", "20", "--maxlen", "900", "--trunclabels"},
       [](const SimParams &P) {
         return P.SpeciesRead.MinLength == 20 &&
                P.SpeciesRead.MaxLength == 900 && P.SpeciesRead.TruncLabels;
       }},
      {{"--randseed", "7", "--threads", "3"},
       [](const SimParams &P) { return P.RandSeed == 7 && P.Threads == 3; }},
      {{"--mivra_iters", "3", "--mivra_nperiter", "40"},
       [](const SimParams &P) {
         return P.Iterations == 3 && P.ChimerasPerIteration == 40;
       }},
      {{"--k", "4", "--flank", "3"},
       [](const SimParams &P) {
         return P.Words.WordLength == 4 && P.Words.Flank == 3;
       }},
      {{"--mivra_abfactor", "0.5", "--mivra_chab", "7.5"},
       [](const SimParams &P) {
         return P.Abundance.Factor == 0.5 && P.Abundance.FixedChimera == 7.5;
       }},
      {{"--mivra_abnoisepct", "30", "--mivra_expab", "64"},
       [](const SimParams &P) {
         return P.Abundance.NoisePct == 30 &&
                P.Abundance.ExpectedAbundance == 64;
       }},
      {{"--mivra_minm", "2", "--mivra_maxm", "3"},
       [](const SimParams &P) {
         return P.Accept.MinSegments == 2 && P.Accept.MaxSegments == 3;
       }},
      {{"--mivra_divlo", "80", "--mivra_divhi", "97"},
       [](const SimParams &P) {
         return P.Accept.IdentityLow == 80.0 && P.Accept.IdentityHigh == 97.0;
       }},
      // Given at the default value still counts as given.
      {{"--mivra_acc", "4294967295"},
       [](const SimParams &P) {
         return P.Accept.AcceptLimit == 4294967295u &&
                P.Accept.AcceptLimitGiven;
       }},
      {{"--mivra_acc", "5"},
       [](const SimParams &P) {
         return P.Accept.AcceptLimit == 5 && P.Accept.AcceptLimitGiven;
       }},
      {{"--match", "2", "--mismatch", "-3"},
       [](const SimParams &P) {
         return P.Scores.Match == 2.0f && P.Scores.Mismatch == -3.0f;
       }},
  };
  for (const auto &Case : Cases) {
    std::string Replay;
    for (const std::string &w : Case.Words) Replay += w + " ";
    ParseWords(Case.Words);
    EXPECT_TRUE(Case.Holds(SimParamsFromOptions())) << Replay;
  }
}

TEST_F(CoreParams, SwitchesReachTheirModules) {
  ParseWords({"--quiet", "--logmemgrows"});
  ApplyProcessSettings();
  EXPECT_TRUE(MxGrowthLogged());
  testing::internal::CaptureStderr();
  Progress("hidden\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  ParseWords({});
  ApplyProcessSettings();
  EXPECT_FALSE(MxGrowthLogged());
  testing::internal::CaptureStderr();
  Progress("shown\n");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("shown"),
            std::string::npos);
}

}  // namespace
