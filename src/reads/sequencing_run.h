// The sequencing run written as a sequencer writes it: gzip-compressed
// FASTQ files of paired (or single) reads with errors drawn from a profile,
// and optionally a table of what was put into each read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reads/long_read_profile.h"
#include "reads/quality_model.h"
#include "reads/seq_profile.h"
#include "util/option_defaults.h"

namespace reads {

struct SequencingSettings {
  const SeqProfile *profile = nullptr;  // null: error-free reads
  // Long reads: each read is a whole molecule, single-end, in a random
  // orientation; `profile`, `model` and the read length are then unused.
  const LongReadProfile *long_profile = nullptr;
  // Long reads: the share of reads that join two molecules (0: none).
  double concatemer_share = 0.0;
  // With a profile: the model its reads are drawn from (the profile then
  // only names the instrument); null: the profile's quality curve.
  const QualityModel *model = nullptr;
  bool nominal_errors = false;  // errors at 10^(-Q/10), not the model's
  unsigned read_length = option_default::read_length;
  bool paired = option_default::paired;
  std::string fastq_dir;
  std::string sample_name = option_default::sample_name;
  std::string readtruth;  // empty: none; ".gz": gzip-compressed
  double pcr_rate = 0.0;  // per base per cycle; 0: none
  unsigned pcr_cycles = option_default::pcr_cycles;
  // A polymerase's spectrum (reads::PcrVariants); empty: any of the three
  // other letters alike.
  std::vector<double> pcr_spectrum;
  uint32_t randseed = 0;
  bool background = false;  // compress on threads beside the reads
};

// One record of the community read: its letters as written, the reads it
// got and its truth key.
struct SequencedRecord {
  std::string_view sequence;
  uint64_t reads = 0;
  std::string key;
};

// The read truth's header line, with its line end. Long reads add a
// column, the strand read.
const char *ReadTruthHeaderLine();
const char *LongReadTruthHeaderLine();
const char *ConcatemerTruthHeaderLine();

// Writes every read of `records` in random order, one pair at a time, so
// that memory follows the number of records and never the number of reads.
// Same records, settings and seed: the same bytes, whether or not the
// compression runs in the background. The folder must exist.
void WriteSequencingRun(const std::vector<SequencedRecord> &records,
                        const SequencingSettings &settings);

}  // namespace reads
