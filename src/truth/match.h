// Pairs a detector's calls with the truth rows they are about, by label (the
// keys of label/label_key.h) and, where labels do not match (some detectors
// write sequences only), by sequence; and decides which truth rows a FASTA of
// calls speaks about.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "truth/calls.h"
#include "truth/truth_table.h"

namespace truth {

// What the records of a FASTA of calls are.
enum class FastaMeaning { kKept, kFlagged };

// One truth row with the detector's verdict on it.
struct ScoredRecord {
  size_t row = 0;  // index into the truth rows
  Verdict verdict = Verdict::kUnsure;
};

// The truth rows that were in a detector's input, ascending: with reads,
// the representative of each dereplicated record (the row whose derep label
// is its own label); otherwise the rows of the --output file, or every row
// when the simulation wrote --accout only. Accepted chimeras never join the
// community, so a detector run on it did not see them.
std::vector<size_t> DetectorInputRows(const std::vector<TruthRow> &truth);

// Every truth row a call speaks about, with its verdict: for a table, one
// per row of the table, in its order; for a FASTA, one per detector input
// row, ascending, called by its presence in the file. Dies when records
// match nothing (giving the count and the first), when two records are the
// same truth row, and when a FASTA record is a row the detector never saw.
// A FASTA needs the truth read with its letters.
std::vector<ScoredRecord> MatchCalls(const std::vector<TruthRow> &truth,
                                     const CallsFile &calls,
                                     FastaMeaning meaning,
                                     const std::string &calls_source);

}  // namespace truth
