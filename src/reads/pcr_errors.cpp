#include "reads/pcr_errors.h"

#include <algorithm>
#include <map>

#include "reads/reads_binomial.h"

namespace reads {

namespace {

constexpr const char *kBases = "ACGT";

using Changes = std::vector<std::pair<uint32_t, char>>;

struct Amplification {
  std::string_view record;
  double rate;
  unsigned cycles;
  ReadRandom &random;
  const std::vector<double> *spectrum;
  double spectrum_most = 0;  // the largest row sum of the spectrum
  uint64_t error_free_reads = 0;
  std::vector<PcrVariant> variants;
  // Where each change list is in `variants`: the copies of one molecule
  // that made no further error are one variant, not one per strand.
  std::map<Changes, size_t> index;
};

// The letter at `position` after the changes made so far.
char CurrentLetter(std::string_view record,
                   const std::vector<std::pair<uint32_t, char>> &changes,
                   uint32_t position) {
  for (size_t i = changes.size(); i-- > 0;)
    if (changes[i].first == position) return changes[i].second;
  return record[position];
}

int BaseIndex(char letter) {
  switch (letter) {
    case 'A': case 'a': return 0;
    case 'C': case 'c': return 1;
    case 'G': case 'g': return 2;
    case 'T': case 't': return 3;
    default: return -1;
  }
}

// The chance per base and copy of a candidate error: the rate, or with a
// spectrum the highest letter's rate, which AddErrors then thins.
double CandidateRate(const Amplification &amp) {
  return amp.spectrum != nullptr ? amp.rate * amp.spectrum_most : amp.rate;
}

// Errors by the spectrum: each candidate kept with its letter's share of
// the highest letter's rate (thinning keeps every letter at its own rate),
// then the new letter by the letter's row.
void AddSpectrumErrors(Amplification &amp, uint64_t count,
                       std::vector<std::pair<uint32_t, char>> &changes) {
  const std::vector<double> &spectrum = *amp.spectrum;
  for (uint64_t e = 0; e < count; ++e) {
    const uint32_t position = uint32_t(
        (uint64_t(amp.random.Next32()) * amp.record.size()) >> 32);
    const char current = CurrentLetter(amp.record, changes, position);
    const int from = BaseIndex(current);
    const double keep = amp.random.NextDouble() * amp.spectrum_most;
    if (from < 0) continue;
    double row = 0;
    for (int to = 0; to < 4; ++to) row += spectrum[4 * from + to];
    if (keep >= row) continue;
    double pick = amp.random.NextDouble() * row;
    int to = 0;
    while (to < 3 && pick >= spectrum[4 * from + to]) pick -= spectrum[4 * from + to++];
    changes.emplace_back(position, kBases[to]);
  }
}

// `count` substitutions at uniform positions, each to a letter other than
// the one there (with a spectrum: `count` candidates, AddSpectrumErrors).
void AddErrors(Amplification &amp, uint64_t count,
               std::vector<std::pair<uint32_t, char>> &changes) {
  if (amp.spectrum != nullptr) {
    AddSpectrumErrors(amp, count, changes);
    return;
  }
  for (uint64_t e = 0; e < count; ++e) {
    const uint32_t position = uint32_t(
        (uint64_t(amp.random.Next32()) * amp.record.size()) >> 32);
    const char current = CurrentLetter(amp.record, changes, position);
    char letter = current;
    while (letter == current) letter = kBases[amp.random.Next32() >> 30];
    changes.emplace_back(position, letter);
  }
}

void Record(Amplification &amp, uint64_t reads,
            const std::vector<std::pair<uint32_t, char>> &changes) {
  if (changes.empty()) {
    amp.error_free_reads += reads;
    return;
  }
  const auto found = amp.index.emplace(changes, amp.variants.size());
  if (found.second)
    amp.variants.push_back({changes, reads});
  else
    amp.variants[found.first->second].reads += reads;
}

// The `reads` reads of one molecule after `cycle` cycles, carrying
// `changes`, descend to the end of the amplification. A copy no read
// descends from is not made: its errors would reach no read.
void Descend(Amplification &amp, unsigned cycle, uint64_t reads,
             const std::vector<std::pair<uint32_t, char>> &changes) {
  if (reads == 0) return;
  if (cycle == amp.cycles) {
    Record(amp, reads, changes);
    return;
  }
  const uint64_t length = amp.record.size();
  if (reads == 1) {
    // A lone read is on the new copy at each cycle left with probability
    // 1/2, and each copy adds Binomial(length, rate) errors: together
    // Binomial(copies x length, rate), at a draw or two instead of two a
    // cycle. Most reads are alone after a few cycles.
    const uint64_t copies = Binomial(amp.cycles - cycle, 0.5, amp.random);
    std::vector<std::pair<uint32_t, char>> copied = changes;
    AddErrors(amp, Binomial(copies * length, CandidateRate(amp), amp.random),
              copied);
    Record(amp, 1, copied);
    return;
  }
  const uint64_t stay = Binomial(reads, 0.5, amp.random);
  Descend(amp, cycle + 1, stay, changes);
  if (stay == reads) return;
  std::vector<std::pair<uint32_t, char>> copied = changes;
  AddErrors(amp, Binomial(length, CandidateRate(amp), amp.random), copied);
  Descend(amp, cycle + 1, reads - stay, copied);
}

}  // namespace

std::vector<PcrVariant> PcrVariants(std::string_view record, uint64_t reads,
                                    double rate, unsigned cycles,
                                    ReadRandom &random,
                                    const std::vector<double> *spectrum) {
  Amplification amp{record, rate, cycles, random, spectrum, 0, 0, {}, {}};
  if (spectrum != nullptr)
    for (int from = 0; from < 4; ++from) {
      double row = 0;
      for (int to = 0; to < 4; ++to) row += (*spectrum)[4 * from + to];
      amp.spectrum_most = std::max(amp.spectrum_most, row);
    }
  if (!record.empty()) {
    // Sequential binomials share the reads evenly among the molecules.
    uint64_t left = reads;
    for (unsigned m = 0; m < kStartingMolecules && left > 0; ++m) {
      const uint64_t mine =
          m + 1 == kStartingMolecules
              ? left
              : Binomial(left, 1.0 / double(kStartingMolecules - m), random);
      Descend(amp, 0, mine, {});
      left -= mine;
    }
  } else {
    amp.error_free_reads = reads;
  }
  std::vector<PcrVariant> result;
  if (amp.error_free_reads > 0) result.push_back({{}, amp.error_free_reads});
  for (PcrVariant &variant : amp.variants) result.push_back(std::move(variant));
  return result;
}

void ApplyVariant(std::string_view record, const PcrVariant &variant,
                  std::string &molecule, unsigned &subs) {
  molecule.assign(record.data(), record.size());
  std::vector<uint32_t> positions;
  for (const auto &change : variant.changes) {
    molecule[change.first] = change.second;
    positions.push_back(change.first);
  }
  // A position changed twice may be back at its first letter.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()),
                  positions.end());
  subs = 0;
  for (uint32_t position : positions)
    if (molecule[position] != record[position]) ++subs;
}

}  // namespace reads
