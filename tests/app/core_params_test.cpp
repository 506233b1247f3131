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

// Option parsing, quiet progress and Mx growth logging are process-wide, so each test's changes
// are undone for the tests after it.
class CoreParams : public ::testing::Test {
 protected:
  void TearDown() override {
    // Parsing just the program name puts every option back to its default.
    ParseOptionsForTest({"mivra"});
    SetProgressQuiet(false);
    SetMxGrowthLog(false);
  }
};

// The vector is taken by value, so the program name can be put in front, as in a real argument
// list, without changing the caller's words.
void ParseWords(std::vector<std::string> words) {
  words.insert(words.begin(), "mivra");
  ParseOptionsForTest(words);
}

TEST_F(CoreParams, DefaultsAreTheStructsOwn) {
  ParseWords({});
  // With no options given, each field, nested groups included, must equal the same field of a
  // default-constructed SimParams.
  const SimParams params = app::SimParamsFromOptions();
  const SimParams defaults;
  EXPECT_EQ(params.InputPath, defaults.InputPath);
  EXPECT_EQ(params.SpeciesRead.MinLength, defaults.SpeciesRead.MinLength);
  EXPECT_EQ(params.SpeciesRead.MaxLength, defaults.SpeciesRead.MaxLength);
  EXPECT_EQ(params.SpeciesRead.TruncLabels, defaults.SpeciesRead.TruncLabels);
  EXPECT_EQ(params.RandSeed, defaults.RandSeed);
  EXPECT_EQ(params.Iterations, defaults.Iterations);
  EXPECT_EQ(params.ChimerasPerIteration, defaults.ChimerasPerIteration);
  EXPECT_EQ(params.Words.WordLength, defaults.Words.WordLength);
  EXPECT_EQ(params.Words.Flank, defaults.Words.Flank);
  EXPECT_EQ(params.Abundance.Factor, defaults.Abundance.Factor);
  EXPECT_EQ(params.Abundance.FixedChimera, defaults.Abundance.FixedChimera);
  EXPECT_EQ(params.Abundance.NoisePct, defaults.Abundance.NoisePct);
  EXPECT_EQ(params.Abundance.ExpectedAbundance,
            defaults.Abundance.ExpectedAbundance);
  EXPECT_EQ(params.Accept.MinSegments, defaults.Accept.MinSegments);
  EXPECT_EQ(params.Accept.MaxSegments, defaults.Accept.MaxSegments);
  EXPECT_EQ(params.Accept.IdentityLow, defaults.Accept.IdentityLow);
  EXPECT_EQ(params.Accept.IdentityHigh, defaults.Accept.IdentityHigh);
  EXPECT_EQ(params.Accept.AcceptLimit, defaults.Accept.AcceptLimit);
  EXPECT_EQ(params.Accept.AcceptLimitGiven, defaults.Accept.AcceptLimitGiven);
  // Scores are compared with == as a whole.
  EXPECT_TRUE(params.Scores == defaults.Scores);
  // The scores built on their own from the options also match a default AlignScores.
  EXPECT_TRUE(app::AlignScoresFromOptions() == AlignScores());
  EXPECT_EQ(params.Threads, defaults.Threads);
}

TEST_F(CoreParams, EachOptionLandsInItsField) {
  const struct {
    std::vector<std::string> words;
    // Each case checks only the fields its own words set.
    std::function<bool(const SimParams &)> holds;
  } cases[] = {
      {{"--input", "in.fa", "--output", "out.fa", "--accout", "acc.fa"},
       [](const SimParams &p) {
         return p.InputPath == "in.fa" && p.OutputPath == "out.fa" &&
                p.AccOutPath == "acc.fa";
       }},
      {{"--minlen", "20", "--maxlen", "900", "--trunclabels"},
       [](const SimParams &p) {
         return p.SpeciesRead.MinLength == 20 &&
                p.SpeciesRead.MaxLength == 900 && p.SpeciesRead.TruncLabels;
       }},
      {{"--randseed", "7", "--threads", "3"},
       [](const SimParams &p) { return p.RandSeed == 7 && p.Threads == 3; }},
      {{"--mivra_iters", "3", "--mivra_nperiter", "40"},
       [](const SimParams &p) {
         return p.Iterations == 3 && p.ChimerasPerIteration == 40;
       }},
      {{"--k", "4", "--flank", "3"},
       [](const SimParams &p) {
         return p.Words.WordLength == 4 && p.Words.Flank == 3;
       }},
      {{"--mivra_abfactor", "0.5", "--mivra_chab", "7.5"},
       [](const SimParams &p) {
         // 0.5 and 7.5 are exact in binary, so exact comparison holds; the same goes for 80.0 and
         // 97.0 below.
         return p.Abundance.Factor == 0.5 && p.Abundance.FixedChimera == 7.5;
       }},
      {{"--mivra_abnoisepct", "30", "--mivra_expab", "64"},
       [](const SimParams &p) {
         return p.Abundance.NoisePct == 30 &&
                p.Abundance.ExpectedAbundance == 64;
       }},
      {{"--mivra_minm", "2", "--mivra_maxm", "3"},
       [](const SimParams &p) {
         return p.Accept.MinSegments == 2 && p.Accept.MaxSegments == 3;
       }},
      {{"--mivra_divlo", "80", "--mivra_divhi", "97"},
       [](const SimParams &p) {
         return p.Accept.IdentityLow == 80.0 && p.Accept.IdentityHigh == 97.0;
       }},
      // Given at the default value still counts as given.
      {{"--mivra_acc", "4294967295"},
       [](const SimParams &p) {
         // 4294967295 is the largest 32-bit unsigned value.
         return p.Accept.AcceptLimit == 4294967295u &&
                p.Accept.AcceptLimitGiven;
       }},
      {{"--mivra_acc", "5"},
       [](const SimParams &p) {
         return p.Accept.AcceptLimit == 5 && p.Accept.AcceptLimitGiven;
       }},
      {{"--match", "2", "--mismatch", "-3"},
       [](const SimParams &p) {
         return p.Scores.Match == 2.0f && p.Scores.Mismatch == -3.0f;
       }},
  };
  for (const auto &c : cases) {
    // The words joined with spaces identify the failing case in the message.
    std::string replay;
    for (const std::string &w : c.words) replay += w + " ";
    ParseWords(c.words);
    EXPECT_TRUE(c.holds(app::SimParamsFromOptions())) << replay;
  }
}

TEST_F(CoreParams, SwitchesReachTheirModules) {
  ParseWords({"--quiet", "--logmemgrows"});
  // ApplyProcessSettings copies the parsed switches into their modules: --quiet into progress
  // output and --logmemgrows into Mx growth logging.
  app::ApplyProcessSettings();
  EXPECT_TRUE(MxGrowthLogged());
  testing::internal::CaptureStderr();
  // While quiet, Progress writes nothing to stderr.
  Progress("hidden\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Parsing no switches and applying again turns both back off, so applying sets each switch to
  // its parsed value rather than only turning it on.
  ParseWords({});
  app::ApplyProcessSettings();
  EXPECT_FALSE(MxGrowthLogged());
  testing::internal::CaptureStderr();
  // When not quiet, the same call reaches stderr.
  Progress("shown\n");
  EXPECT_NE(testing::internal::GetCapturedStderr().find("shown"),
            std::string::npos);
}

}  // namespace
