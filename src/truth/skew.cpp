#include "truth/skew.h"

#include <algorithm>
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
  for (const TruthRow &row : rows)
    if (row.reads && row.derep) sequence_reads[*row.derep] += *row.reads;
  const auto reads_of_sequence = [&](const TruthRow &row) {
    return row.derep ? sequence_reads.at(*row.derep) : *row.reads;
  };
  std::unordered_map<std::string, unsigned> species_reads;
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
    if (in_reads.size() != row.parents.size()) in_reads.clear();
    row.parent_abundance = std::move(in_reads);
  }
}

}  // namespace truth
