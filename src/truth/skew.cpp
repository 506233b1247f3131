/*
 * Computes the abundance skew of chimera rows and bins it. SkewOf works only from a row's own
 * parent and chimera abundances. UseReadsForSkew first rewrites those abundances as reads of
 * letters. PooledSkews recomputes them across samples and leaves the rows unchanged.
 */
#include "truth/skew.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace truth {

namespace {

// Upper ends of the skew bins but the last.
constexpr double kSkewBinEnds[] = {1, 2, 4, 8, 16};

}  // namespace

const std::vector<std::string> &SkewBins() {
  static const std::vector<std::string> bins = {"<1",  "1-2",  "2-4",
                                                "4-8", "8-16", ">=16"};
  return bins;
}

// Counts the bin ends the skew reaches. A skew of 3 passes 1 and 2 and stops at 4, giving bin 2,
// "2-4"; 16 or more passes all five ends, giving ">=16".
size_t SkewBinIndex(double skew) {
  size_t bin = 0;
  for (double end : kSkewBinEnds) {
    if (skew < end) break;
    ++bin;
  }
  return bin;
}

std::optional<double> SkewOf(const TruthRow &row) {
  if (row.kind != TruthKind::kChimera || row.parent_abundance.empty() ||
      !row.chimera_abundance || !(*row.chimera_abundance > 0.0))
    return std::nullopt;
  // Least parent over chimera: parents of 40 and 10 with a chimera of 5 give 10/5 = 2.0, which
  // falls in "2-4" because the bins are half-open.
  double least = row.parent_abundance.front().value;
  for (const ParentAbundance &parent : row.parent_abundance)
    least = std::min(least, parent.value);
  return least / *row.chimera_abundance;
}

void UseReadsForSkew(std::vector<TruthRow> &rows) {
  // A detector sees sequences, not records: a chimera made more than once,
  // or a parent whose letters another record shares, counts every read of
  // those letters, as the dereplicated file gives them.
  std::unordered_map<std::string, unsigned> sequence_reads;
  // Rows with a derep label pool their reads under that label; a row without one counts only its
  // own reads.
  for (const TruthRow &row : rows)
    if (row.reads && row.derep) sequence_reads[*row.derep] += *row.reads;
  const auto reads_of_sequence = [&](const TruthRow &row) {
    return row.derep ? sequence_reads.at(*row.derep) : *row.reads;
  };
  std::unordered_map<std::string, unsigned> species_reads;
  // The first species row with reads under a name supplies that parent's reads.
  for (const TruthRow &row : rows)
    if (row.kind == TruthKind::kSpecies && row.reads)
      species_reads.emplace(row.top, reads_of_sequence(row));
  for (TruthRow &row : rows) {
    if (row.kind != TruthKind::kChimera || !row.reads) continue;
    row.chimera_abundance = double(reads_of_sequence(row));
    std::vector<ParentAbundance> in_reads;
    for (const std::string &parent : row.parents) {
      const auto found = species_reads.find(parent);
      if (found == species_reads.end()) break;
      in_reads.push_back({parent, double(found->second)});
    }
    // A single parent without a species row with reads leaves the chimera with no parent
    // abundances at all, so SkewOf gives none.
    if (in_reads.size() != row.parents.size()) in_reads.clear();
    row.parent_abundance = std::move(in_reads);
  }
}

std::vector<std::optional<double>> PooledSkews(const std::vector<TruthRow> &rows) {
  std::vector<std::optional<double>> skews;
  skews.reserve(rows.size());
  const bool several_samples = std::any_of(
      rows.begin(), rows.end(), [](const TruthRow &row) { return !row.sample.empty(); });
  const bool all_read = std::all_of(rows.begin(), rows.end(), [](const TruthRow &row) {
    return row.reads || row.file != "output";
  });
  // A single-sample table, or one in which some output row has no reads, keeps each row's own
  // skew.
  if (!several_samples || !all_read) {
    for (const TruthRow &row : rows) skews.push_back(SkewOf(row));
    return skews;
  }
  // Reads by letters over every sample, and each species' letters by name
  // (a species has the same letters in every sample that has it).
  std::unordered_map<std::string_view, double> letters_reads;
  // Both maps are keyed by views into the strings of rows, so they are valid only while rows is.
  std::unordered_map<std::string_view, std::string_view> species_letters;
  for (const TruthRow &row : rows) {
    if (!row.reads) continue;
    letters_reads[row.sequence] += *row.reads;
    if (row.kind == TruthKind::kSpecies) species_letters.emplace(row.top, row.sequence);
  }
  for (const TruthRow &row : rows) {
    if (row.kind != TruthKind::kChimera || !row.reads) {
      skews.push_back(SkewOf(row));
      continue;
    }
    std::optional<double> least;
    for (const std::string &parent : row.parents) {
      const auto letters = species_letters.find(parent);
      if (letters == species_letters.end()) {
        least.reset();
        break;
      }
      const double reads = letters_reads.at(letters->second);
      least = least ? std::min(*least, reads) : reads;
    }
    // Example: a chimera read 3 times in one sample and 2 in another counts 5. With parents at
    // 30+20 = 50 and 10 reads, the least is 10, giving 10/5 = 2.
    const double own = letters_reads.at(row.sequence);
    skews.push_back(least && own > 0 && !row.parents.empty()
                        ? std::optional<double>(*least / own)
                        : std::nullopt);
  }
  return skews;
}

}  // namespace truth
