// The distinct sequences of a sequencing run with their read counts, in the
// ";size=N" FASTA that abundance-aware chimera detectors read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace reads {

// One record of the community and the reads it got. The views must outlive
// the call to Dereplicate only.
struct RecordReads {
  std::string_view label;
  std::string_view sequence;
  uint64_t reads = 0;
};

struct DerepRecord {
  std::string label;     // LabelKey: white space replaced by '_'
  std::string sequence;  // upper case
  uint64_t size = 0;     // reads summed over the records merged here
};

constexpr size_t kNotRead = size_t(-1);

struct Dereplication {
  std::vector<DerepRecord> records;  // by decreasing size
  // For each input record, the index in `records` it went into, or kNotRead
  // when it got no read.
  std::vector<size_t> record_of_input;
};

// Merges the records that got at least one read and whose sequences are
// equal ignoring case, summing their reads. A merged record takes the label
// of its record with the most reads (ties: the first in input order). The
// result is sorted by decreasing size, ties in the input order of each
// merged record's first member. Input in the order of the output file.
Dereplication Dereplicate(const std::vector<RecordReads> &records);

// ">label;size=N" and the letters in lines of 80, for every record in order.
void WriteDerepFasta(FILE *f, const std::vector<DerepRecord> &records);

}  // namespace reads
