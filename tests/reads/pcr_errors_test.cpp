#include "reads/pcr_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace reads;

namespace {

std::string RandomLetters(ReadRandom &random, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out.push_back("ACGT"[random.Next32() >> 30]);
  return out;
}

// The counts add up, the error-free variant leads, and the molecules carry
// on average rate x length x cycles / 2 substitutions per read: the mean of
// Binomial(cycles, 1/2) copy events, each adding Binomial(length, rate).
TEST(PcrVariants, CountsAndMeanErrorsPerRead) {
  ReadRandom random(4);
  const std::string record = RandomLetters(random, 250);
  const struct {
    uint64_t reads;
    double rate;
    unsigned cycles;
  } cases[] = {{1, 1e-3, 25}, {5000, 1e-4, 25}, {20000, 2e-4, 30}, {300, 0, 25},
               {40, 1e-3, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE("reads " + std::to_string(c.reads) + " rate " +
                 std::to_string(c.rate));
    double total_subs = 0;
    uint64_t total_reads = 0;
    constexpr int kRepeats = 20;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
      const std::vector<PcrVariant> variants =
          PcrVariants(record, c.reads, c.rate, c.cycles, random);
      uint64_t reads = 0;
      for (size_t v = 0; v < variants.size(); ++v) {
        ASSERT_GT(variants[v].reads, 0u);
        reads += variants[v].reads;
        EXPECT_EQ(variants[v].changes.empty(), v == 0 && variants[0].changes.empty());
        std::string molecule;
        unsigned subs = 0;
        ApplyVariant(record, variants[v], molecule, subs);
        ASSERT_EQ(molecule.size(), record.size());
        unsigned differ = 0;
        for (size_t i = 0; i < record.size(); ++i) differ += molecule[i] != record[i];
        EXPECT_EQ(subs, differ);
        total_subs += double(subs) * variants[v].reads;
      }
      EXPECT_EQ(reads, c.reads);
      total_reads += reads;
    }
    const double mean = total_subs / double(total_reads);
    const double expected = c.rate * 250 * c.cycles / 2;
    // Reads of one molecule share its errors, so the spread of the mean is
    // wider than for independent reads; a tenth of the mean plus a fixed
    // floor holds it while a factor-two fault (every copy on both strands,
    // or none) does not.
    if (c.reads >= 5000 || expected == 0) {
      EXPECT_NEAR(mean, expected, 0.1 * expected + 1e-12);
    }
  }
}

// An error reaches every read of the molecules copied from the one that
// made it: with enough reads, some variant is carried by several reads.
TEST(PcrVariants, EarlyErrorsAreSharedByManyReads) {
  ReadRandom random(8);
  const std::string record = RandomLetters(random, 250);
  const std::vector<PcrVariant> variants =
      PcrVariants(record, 100000, 1e-4, 25, random);
  uint64_t largest_with_errors = 0;
  for (const PcrVariant &v : variants)
    if (!v.changes.empty()) largest_with_errors = std::max(largest_with_errors, v.reads);
  EXPECT_GE(largest_with_errors, 10u);
}

}  // namespace
