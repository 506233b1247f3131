// The long-read profiles: PacBio HiFi (circular consensus) and Nanopore
// R10.4.1 with super-accuracy basecalling. A long read is the whole
// molecule, in either orientation, with qualities and errors drawn per
// read; docs/reads.md gives every figure's source.
#pragma once

#include <string>

namespace reads {

// How a profile's qualities are drawn.
enum class LongQualities {
  // Most bases at the top quality; a per-read share of bases below it, at
  // qualities drawn from a histogram (consensus reads).
  kConsensus,
  // Every base around a per-read level set from the read's true error
  // rate plus an overstatement, with a spread between bases (nanopore).
  kPerReadLevel,
};

// Inverse of a distribution as quantiles at equal steps of probability
// (0, 1/(n-1), .. 1); drawn by linear interpolation between them.
struct QuantileTable {
  const double *values;
  unsigned count;
};

// Counts of bases at each quality from `first` on.
struct QualityHistogram {
  const unsigned *counts;
  unsigned count;
  int first;
};

struct LongReadProfile {
  const char *name;
  LongQualities qualities;
  int top_quality;  // highest quality written (Phred+33 '~' is 93)

  // kConsensus: the per-read mean quality, and the qualities of the bases
  // below top_quality; a read's share of those bases follows from its mean.
  QuantileTable mean_quality;
  QualityHistogram low_quality;
  // How much likelier a base in a homopolymer run is to be a low-quality
  // one than a base outside.
  double homopolymer_low_weight;

  // kPerReadLevel: the read's true error rate as a Phred value, normal
  // with this mean and sd; its stated level lies `overstatement` above;
  // bases spread around it with `base_sd`, and a base that carries an
  // error is written `error_quality_drop` lower.
  double true_quality_mean;
  double true_quality_sd;
  double overstatement;
  double base_sd;
  double error_quality_drop;
  // How much likelier an error is at a base in a homopolymer run.
  double homopolymer_error_weight;

  // Kinds of error: in a homopolymer run every error is an indel, a
  // deletion with this share, else an insertion of the run's letter;
  // outside, a substitution with this share, else an indel, a deletion
  // with `deletion_share`.
  double homopolymer_deletion_share;
  double substitution_share;
  double deletion_share;

  // The read ids: "<movie>/<zmw>/ccs" or an id of 32 hex digits.
  const char *movie;
};

// Runs of at least this many equal letters are homopolymers.
constexpr unsigned kHomopolymerRun = 3;

// The profile of that name ("hifi", "ont"), or null.
const LongReadProfile *FindLongReadProfile(const std::string &name);

}  // namespace reads
