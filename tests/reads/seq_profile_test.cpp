/*
 * Checks the built-in sequencing profiles. For each profile and mate, MeanQuality along the curve
 * must start, peak and end at the fitted qualities and fall steadily after the plateau.
 * FindSeqProfile must match names exactly and return no profile for the error-free name.
 * BinQuality must snap scores to the nearest of the bins 2, 11, 25 and 37.
 */
#include "reads/seq_profile.h"

#include <gtest/gtest.h>

#include <string>

using namespace reads;

namespace {

// The figures each curve was fitted to: quality at the first cycles, the
// best quality along the read and the quality at the last cycle.
TEST(SeqProfile, CurvesPassThroughTheirFigures) {
  // mate 0 is R1 and 1 is R2; length is the number of cycles passed to MeanQuality.
  const struct {
    const char *profile;
    int mate;
    unsigned length;
    double start, peak, end;
  } cases[] = {
      {"miseq250", 0, 250, 34, 37, 30},  {"miseq250", 1, 250, 34, 36, 24},
      {"miseq300", 0, 300, 34, 37, 20},  {"miseq300", 1, 300, 33, 35.5, 16},
      {"novaseq150", 0, 150, 36, 37, 34}, {"novaseq150", 1, 150, 35.5, 36.5, 31},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " R" + std::to_string(c.mate + 1));
    const SeqProfile *profile = FindSeqProfile(c.profile);
    ASSERT_NE(profile, nullptr);
    const QualityCurve &curve = profile->curve[c.mate];
    // The first kFlatCycles cycles must hold the start quality within 0.05.
    for (unsigned x = 0; x < unsigned(kFlatCycles); ++x)
      EXPECT_NEAR(MeanQuality(curve, x, c.length), c.start, 0.05) << x;
    // The last cycle, length − 1, must give the end figure up to rounding.
    EXPECT_NEAR(MeanQuality(curve, c.length - 1, c.length), c.end, 1e-9);
    // Scanning every cycle for the maximum finds the peak wherever it lies.
    double best = 0;
    for (unsigned x = 0; x < c.length; ++x)
      best = std::max(best, MeanQuality(curve, x, c.length));
    EXPECT_NEAR(best, c.peak, 0.1);
    // The fall is monotone once the plateau is left.
    for (unsigned x = unsigned(kFlatCycles + kRampCycles) + 1; x < c.length; ++x)
      EXPECT_LE(MeanQuality(curve, x, c.length),
                MeanQuality(curve, x - 1, c.length) + 1e-12);
  }
}

TEST(SeqProfile, NamesAndTheErrorFreeProfile) {
  EXPECT_EQ(FindSeqProfile(kErrorFreeProfile), nullptr);
  EXPECT_EQ(FindSeqProfile("MiSeq250"), nullptr) << "names are exact";
  EXPECT_NE(FindSeqProfile(kDefaultProfile), nullptr);
  EXPECT_EQ(SeqProfileNames(), "miseq250, miseq300, novaseq150 or none");
}

// Ties go to the higher bin: 18 is 7 from both 11 and 25 and gives 25, and 31 is 6 from both 25
// and 37 and gives 37.
TEST(SeqProfile, BinningTakesTheNearestBin) {
  const struct {
    int quality, bin;
  } cases[] = {{2, 2},   {6, 2},   {7, 11},  {11, 11}, {17, 11}, {18, 25},
               {30, 25}, {31, 37}, {37, 37}, {41, 37}};
  for (const auto &c : cases) EXPECT_EQ(BinQuality(c.quality), c.bin) << c.quality;
}

}  // namespace
