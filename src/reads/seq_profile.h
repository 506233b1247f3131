// The sequencer profiles: what quality each cycle of a read gets, and how
// often the instrument inserts or drops a base. Each profile is a handful of
// numbers in this file (no profile files to ship): a mean quality curve per
// mate, a spread between reads and a spread between bases.
#pragma once

#include <string>
#include <vector>

namespace reads {

// Mean quality along a read of `length` cycles, cycle x = 0 .. length-1,
// t = x / (length - 1):
//   rise(x)  = clamp((x - kFlatCycles) / kRampCycles, 0, 1)
//   mean(x)  = start + (peak - start) * rise(x) - (peak - end) * t^shape
// so the first kFlatCycles cycles sit at `start`, the curve reaches `peak`
// kRampCycles later and falls to exactly `end` at the last cycle; a larger
// `shape` holds the plateau longer before the fall.
struct QualityCurve {
  double start = 0;
  double peak = 0;
  double end = 0;
  double shape = 1;
};

constexpr double kFlatCycles = 5.0;
constexpr double kRampCycles = 10.0;

struct SeqProfile {
  const char *name;
  QualityCurve curve[2];      // R1, R2
  double read_sd;             // sd of the per-read offset
  double base_sd_start;       // sd of the per-base noise at the first cycle,
  double base_sd_end;         // growing linearly to this at the last
  bool binned;                // qualities rounded to the nearest of kBins
  double insertion_rate[2];   // per written base, R1 and R2
  double deletion_rate[2];    // per template base, R1 and R2
  const char *instrument;     // the header's first field
  const char *flowcell;
  unsigned read_length;       // the instrument's cycles per read
};

// Written qualities stay in this range: vsearch refuses qualities above 41
// unless told otherwise, and Phred 0 and 1 are not written by instruments.
constexpr int kMinQuality = 2;
constexpr int kMaxQuality = 41;

// The four quality values a binned profile writes: those of NovaSeq 6000
// runs' FASTQ files, '#', ',', ':' and 'F' (Q2 for a base not called, then
// Q11, Q25 and Q37), the binned Q-table of the instrument's real-time
// analysis (RTA3).
constexpr int kBins[4] = {2, 11, 25, 37};

// The profile of that name ("miseq250", "miseq300", "novaseq150"), or null.
// "none" is not a profile: it means error-free reads (see IsErrorFree).
const SeqProfile *FindSeqProfile(const std::string &name);

constexpr const char *kErrorFreeProfile = "none";
constexpr const char *kDefaultProfile = "miseq250";

// The names --seq_profile accepts, "a, b, c or d", for messages.
std::string SeqProfileNames();

// Mean quality (before noise) at cycle `cycle` of a read of `length`.
double MeanQuality(const QualityCurve &curve, unsigned cycle, unsigned length);

// The nearest of kBins (ties to the higher bin).
int BinQuality(int quality);

}  // namespace reads
