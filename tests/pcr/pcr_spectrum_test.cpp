// A polymerase's spectrum as the reads' PCR errors draw it: every error
// event (a change with the history before it, however many reads inherit
// it) is one independent draw, and from each letter the share of each
// change lies within a binomial bound of the preset's.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pcr/polymerase.h"
#include "reads/pcr_errors.h"
#include "reads/reads_random.h"

namespace {

using Changes = std::vector<std::pair<uint32_t, char>>;

TEST(PcrSpectrum, ErrorEventsFollowEachPresetsSpectrum) {
  const std::string bases = "ACGT";
  std::string record;
  reads::ReadRandom letters(3);
  for (int i = 0; i < 200000; ++i) record += bases[letters.Next32() >> 30];
  for (const char *name : {"taq", "kapa_hifi"}) {
    const std::vector<double> table =
        pcr::SpectrumTable(*pcr::FindPolymerase(name));
    reads::ReadRandom random(9);
    const auto variants =
        reads::PcrVariants(record, 20000, 5e-6, 12, random, &table);
    // An event is a change with its history: variants that share it share
    // the prefix of their change lists up to it.
    std::set<Changes> events;
    for (const reads::PcrVariant &variant : variants)
      for (size_t n = 1; n <= variant.changes.size(); ++n)
        events.insert(Changes(variant.changes.begin(),
                              variant.changes.begin() + long(n)));
    std::map<char, std::map<char, unsigned>> counts;
    std::map<char, unsigned> from_counts;
    for (const Changes &event : events) {
      // The letter before this change: the record's, or an earlier change's.
      const uint32_t position = event.back().first;
      char from = record[position];
      for (size_t i = 0; i + 1 < event.size(); ++i)
        if (event[i].first == position) from = event[i].second;
      ++counts[from][event.back().second];
      ++from_counts[from];
    }
    for (size_t from = 0; from < 4; ++from) {
      const unsigned n = from_counts[bases[from]];
      ASSERT_GT(n, 300u) << name << ": too few errors from " << bases[from];
      double row = 0;
      for (size_t to = 0; to < 4; ++to) row += table[4 * from + to];
      for (size_t to = 0; to < 4; ++to) {
        if (to == from) continue;
        const double p = table[4 * from + to] / row;
        const double seen = double(counts[bases[from]][bases[to]]) / n;
        EXPECT_NEAR(seen, p, 4.5 * std::sqrt(p * (1 - p) / n) + 1e-9)
            << name << " " << bases[from] << ">" << bases[to] << " of " << n;
      }
    }
    // Per letter the rate is the table's row: A and T changed more often
    // than C and G under Taq's A>G/T>C bias, the reverse under KAPA's C>T/G>A.
    const double at = from_counts['A'] + from_counts['T'];
    const double cg = from_counts['C'] + from_counts['G'];
    const double expected_ratio = (table[0] + table[1] + table[2] + table[3]) /
                                  (table[4] + table[5] + table[6] + table[7]);
    EXPECT_NEAR(at / cg, expected_ratio, 0.15 * expected_ratio) << name;
  }
}

}  // namespace
