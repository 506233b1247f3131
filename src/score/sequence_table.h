// DADA2's sequence table as a detector's calls: the counts of each sequence
// in each sample, as R writes the matrix (write.table, tab-separated, or
// write.csv), either way round (samples in rows, as makeSequenceTable
// makes it, or sequences in rows, as t() turns it). Written after
// removeBimeraDenovo it holds what the detector kept: a sequence with a
// count in a sample was kept there.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/line_reader.h"

namespace score {

enum class TableOrientation { kNone, kSamplesInRows, kSequencesInRows };

// Whether the data is a sequence table, and which way round, from its
// first two lines: the header names sequences (samples in rows), or the
// second line starts with one (sequences in rows). A sequence here is at
// least 20 letters, every one a nucleotide or IUPAC code.
TableOrientation SequenceTableOrientation(std::string_view header,
                                          std::string_view second);

struct SequenceTable {
  std::vector<std::string> sequences;  // in table order
  std::vector<std::string> samples;
  // Each sequence and sample with a count above 0, by sequence, then in
  // the order of the samples.
  struct Cell {
    size_t sequence = 0, sample = 0;
  };
  std::vector<Cell> present;
};

// Reads the whole table from its first line. Dies naming the file, line
// and column on a field that is not a count, a row of the wrong length, or
// a sample named twice.
SequenceTable ReadSequenceTable(io::LineReader &lines,
                                TableOrientation orientation,
                                const std::string &source);

}  // namespace score
