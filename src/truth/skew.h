// The abundance skew of a chimera: how much more abundant its parents are
// than it is, the quantity de novo detectors put their thresholds on (a
// parent at least --abskew times the query, or minFoldParentOverAbundance
// times). Here: the less abundant parent's abundance over the chimera's,
// in reads where the row has reads, else as simulated.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "truth/truth_table.h"

namespace truth {

// The skew bins, half-open [low, high): "<1", "1-2", "2-4", "4-8", "8-16",
// ">=16".
const std::vector<std::string> &SkewBins();
size_t SkewBinIndex(double skew);

// min(parent_abundance) / chimera_abundance; none for a species, a row
// without the abundances, and a chimera of abundance 0 (one that got no
// read: no detector saw it).
std::optional<double> SkewOf(const TruthRow &row);

// For every chimera row with reads, the abundances become reads of its
// sequence: every read of the records with its letters (the rows sharing its
// derep label), and each parent's the same way from the species row of that
// name with reads (a parent without such a row keeps none, and the row then
// has no skew).
void UseReadsForSkew(std::vector<TruthRow> &rows);

// Each row's skew as a detector given every sample's records together sees
// it, one per row. In the table of one sample that is SkewOf(row). In a
// --samples table a row's skew columns count its own sample's reads; pooled,
// a chimera's reads are every read of its letters in any sample, and each
// parent's every read of that species' letters in any sample. Rows of a
// table without reads keep their own skew (there is nothing to add up).
std::vector<std::optional<double>> PooledSkews(const std::vector<TruthRow> &rows);

}  // namespace truth
