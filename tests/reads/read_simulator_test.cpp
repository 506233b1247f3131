// One mate as the sequencer reads it: what it reads of a molecule (and past
// it), the qualities' range, the substitutions' letters and the indel rate.
// The calibration of substitutions against qualities is tested end to end
// (fastq_run_test.cpp), on the files the program writes.
#include "reads/read_simulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fastq_test_files.h"

using namespace reads;

namespace {

std::string ReadMate(const SeqProfile *profile, Mate mate, unsigned length,
                     const std::string &molecule, ReadRandom &random,
                     std::string *qualities = nullptr,
                     MateErrors *errors = nullptr) {
  MateSimulator simulator(profile, mate, length);
  std::string tmpl;
  MateTemplate(molecule, mate, length + kTemplateSlack, random, tmpl);
  std::string letters(length, '?'), quals(length, '?');
  const MateErrors e = simulator.Read(tmpl, random, &letters[0], &quals[0]);
  if (qualities) *qualities = quals;
  if (errors) *errors = e;
  return letters;
}

std::string RandomLetters(ReadRandom &random, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out.push_back("ACGT"[random.Next32() >> 30]);
  return out;
}

// Error-free reads show the geometry alone: R1 from the first letter, R2
// from the last on the other strand, then the adapter and random letters.
TEST(MateTemplate, ReadsFromBothEndsAndOnIntoTheAdapter) {
  const std::string molecule = "ACCGTTTGAC";  // 10 letters
  const std::string a1 = kAdapterR1, a2 = kAdapterR2;
  const struct {
    Mate mate;
    unsigned length;
    std::string expected_prefix;
  } cases[] = {
      {Mate::kR1, 4, "ACCG"},
      {Mate::kR2, 4, "GTCA"},
      {Mate::kR1, 10, molecule},
      {Mate::kR2, 10, fastq_test::ReverseComplement(molecule)},
      {Mate::kR1, 30, molecule + a1.substr(0, 20)},
      {Mate::kR2, 30, fastq_test::ReverseComplement(molecule) + a2.substr(0, 20)},
      {Mate::kR1, 60, molecule + a1},  // then 16 random letters
      {Mate::kR2, 60, fastq_test::ReverseComplement(molecule) + a2},
  };
  for (const auto &c : cases) {
    ReadRandom random(7);
    std::string qualities;
    const std::string read =
        ReadMate(nullptr, c.mate, c.length, molecule, random, &qualities);
    ASSERT_EQ(read.size(), c.length);
    EXPECT_EQ(read.substr(0, c.expected_prefix.size()), c.expected_prefix)
        << "R" << int(c.mate) + 1 << " length " << c.length;
    EXPECT_EQ(read.find_first_not_of("ACGT"), std::string::npos) << read;
    EXPECT_EQ(qualities, std::string(c.length, char(kMaxQuality + 33)));
  }
}

TEST(MateSimulator, UncalledLettersAreWrittenAsNAtTheLowestQuality) {
  for (const SeqProfile *profile :
       {static_cast<const SeqProfile *>(nullptr), FindSeqProfile("miseq250")}) {
    ReadRandom random(3);
    std::string qualities;
    const std::string read =
        ReadMate(profile, Mate::kR1, 6, "ANRCNY", random, &qualities);
    for (size_t i : {1, 2, 4, 5}) {
      EXPECT_EQ(read[i], 'N');
      EXPECT_EQ(qualities[i], char(kMinQuality + 33));
    }
  }
}

// Qualities stay in 2..41 (binned profiles: only the four bins), and every
// substitution writes one of the three other letters, each about a third
// of the time. The curves are lowered by 20 so that substitutions are many.
TEST(MateSimulator, QualitiesInRangeAndSubstitutionsToTheOtherThreeLetters) {
  for (const char *name : {"miseq250", "miseq300", "novaseq150"}) {
    SCOPED_TRACE(name);
    SeqProfile profile = *FindSeqProfile(name);
    profile.insertion_rate[0] = profile.insertion_rate[1] = 0;
    profile.deletion_rate[0] = profile.deletion_rate[1] = 0;
    for (QualityCurve &curve : profile.curve) {
      curve.start -= 20;
      curve.peak -= 20;
      curve.end -= 20;
    }
    ReadRandom random(11);
    const std::string molecule = RandomLetters(random, 300);
    long to[4][4] = {};
    for (int r = 0; r < 400; ++r) {
      for (Mate mate : {Mate::kR1, Mate::kR2}) {
        std::string qualities;
        const std::string read =
            ReadMate(&profile, mate, 300, molecule, random, &qualities);
        const std::string truth =
            mate == Mate::kR1 ? molecule
                              : fastq_test::ReverseComplement(molecule);
        for (size_t i = 0; i < read.size(); ++i) {
          const int q = qualities[i] - 33;
          ASSERT_GE(q, kMinQuality);
          ASSERT_LE(q, kMaxQuality);
          if (profile.binned) {
            ASSERT_EQ(BinQuality(q), q);
          }
          const int from = int(std::string("ACGT").find(truth[i]));
          const int into = int(std::string("ACGT").find(read[i]));
          ++to[from][into];
        }
      }
    }
    for (int from = 0; from < 4; ++from) {
      const long subs = to[from][(from + 1) & 3] + to[from][(from + 2) & 3] +
                        to[from][(from + 3) & 3];
      ASSERT_GT(subs, 300) << "enough substitutions to judge";
      for (int into = 0; into < 4; ++into) {
        if (into == from) continue;
        // Binomial(subs, 1/3): five standard deviations.
        const double sd = std::sqrt(subs * (1.0 / 3) * (2.0 / 3));
        EXPECT_NEAR(double(to[from][into]), subs / 3.0, 5 * sd)
            << "ACGT"[from] << "->" << "ACGT"[into];
      }
    }
  }
}

// Indels happen at the profile's rate per cycle: the count over many reads
// is Poisson with mean reads x length x rate.
TEST(MateSimulator, IndelsAtTheProfilesRate) {
  const SeqProfile *profile = FindSeqProfile("miseq250");
  for (Mate mate : {Mate::kR1, Mate::kR2}) {
    const int m = int(mate);
    const double rate = profile->insertion_rate[m] + profile->deletion_rate[m];
    ReadRandom random(5 + m);
    const std::string molecule = RandomLetters(random, 250);
    constexpr int kReads = 20000;
    long indels = 0;
    for (int r = 0; r < kReads; ++r) {
      MateErrors errors;
      ReadMate(profile, mate, 250, molecule, random, nullptr, &errors);
      indels += errors.indels;
    }
    const double expected = kReads * 250.0 * rate;
    EXPECT_NEAR(double(indels), expected, 5 * std::sqrt(expected))
        << "R" << m + 1;
  }
}

TEST(SubstitutionThreshold, IsTenToTheMinusQOverTenOfTwoToThe32) {
  for (int q = kMinQuality; q <= kMaxQuality; ++q)
    EXPECT_NEAR(SubstitutionThreshold(q) / 4294967296.0, std::pow(10.0, -q / 10.0),
                1e-9)
        << q;
}

}  // namespace
