// Learns a QualityModel from a real run's R1 and R2 FASTQ files
// (docs/reads.md, "Learning a profile"). The clusters are ranked by their
// pair's mean quality and cut into classes of equal size, so that a class
// carries what R1 and R2 share; each class's transitions are counted per
// window of cycles and smoothed toward all classes' transitions of the
// window; the error rates, substitutions and indels come from where the
// mates overlap.
#pragma once

#include <cstdint>
#include <string>

#include "reads/quality_model.h"

namespace reads {

struct LearnSettings {
  std::string r1_path;
  std::string r2_path;
  std::string name = "learned";
  unsigned classes = 8;
  unsigned window = 10;  // cycles per transition table
};

struct LearnedProfile {
  QualityModel model;
  uint64_t pairs = 0;
  uint64_t overlapping = 0;  // pairs whose mates overlap
  unsigned pooled_qualities[2] = {0, 0};  // error rates not measured
  bool few_indels = false;  // indel rate a bound rather than a measure
  // What the learning could and could not measure, for the profile's
  // comment and the log.
  std::string Summary() const;
};

// Fatal, naming the file, when a file cannot be read or holds no pair.
LearnedProfile LearnProfile(const LearnSettings &settings);

}  // namespace reads
