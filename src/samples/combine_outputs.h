// The files of every sample's own run, combined in sample order into the
// files the user asked for: each record renamed as it leaves its sample
// (see sample_labels.h), the dereplicated records labelled
// ";sample=<name>;size=N", and the truth rows renumbered into the combined
// files with their sample.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "samples/sample_labels.h"
#include "samples/sample_tables.h"
#include "truth/truth_table.h"

namespace samples {

// What one sample's files held.
struct SampleTally {
  unsigned species = 0;
  unsigned chimeras = 0;
  uint64_t reads = 0;
};

// Appends the FASTA records of `path` to `out` with every label renamed,
// the sequence lines byte for byte; counts species and chimeras into
// `tally`.
void AppendFasta(FILE *out, const std::string &path, const SampleNames &names,
                 SampleTally &tally);

// Appends the dereplicated records of `path` ("<label>;size=N") to `out`
// (when not null) as "<renamed label>;sample=<sample>;size=N", adds each
// to `counts` (when not null) under its CountName, and sums the reads
// into `tally`.
void AppendDerep(FILE *out, const std::string &path, const SampleNames &names,
                 unsigned sample_index, CountTable *counts, SampleTally &tally);

// Running offsets of the combined --output and --accout files.
struct TruthOffsets {
  unsigned output = 0;
  unsigned accout = 0;
};

// The rows of the truth table at `path` as the combined table has them:
// indexes moved by `offsets` (then advanced past this sample's records),
// species renamed, the derep label as the combined --derepout has it, and
// the sample column.
std::vector<truth::TruthRow> CombinedTruthRows(const std::string &path,
                                               const SampleNames &names,
                                               TruthOffsets &offsets);

// Appends those rows to `out`.
void AppendTruth(FILE *out, const std::string &path, const SampleNames &names,
                 TruthOffsets &offsets);

}  // namespace samples
