// A sequencer profile as a real run shows it (docs/reads.md, "The read
// model"): each mate of a cluster belongs to one of a few latent classes,
// R1's and R2's drawn together from a joint table (a good R1 goes with a
// good R2); within a class the quality of each cycle follows the
// previous cycle's through a transition table of its window of cycles, so
// qualities come in sticky runs and the low tail grows along the read; the
// true error rate of a base is the one measured for its reported quality,
// not 10^(-Q/10). A profile is a small text file (WriteQualityModel /
// ReadQualityModel); the built-in MiSeq profiles are made of a few fitted
// numbers by builtin_models.cpp.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "reads/seq_profile.h"

namespace reads {

constexpr int kQualityLevels = kMaxQuality + 1;  // qualities 0 .. 41

// Probabilities by quality; a row of a transition table or a start.
using QualityRow = std::array<double, kQualityLevels>;

struct MateModel {
  std::vector<QualityRow> start;  // [class]: the first cycle's quality
  // [class][window][previous quality]: the next cycle's quality. A row of
  // a quality the window never saw is all zero; the sampler then draws from
  // the class's start row.
  std::vector<std::vector<std::vector<QualityRow>>> move;
  // The true substitution rate of a base called at each quality.
  std::array<double, kQualityLevels> error_rate{};
  // [true base][read base], A C G T: which wrong letter a substitution
  // writes; each row's off-diagonal entries add up to 1.
  std::array<std::array<double, 4>, 4> substitution{};
  double insertion_rate = 0;  // per written base
  double deletion_rate = 0;   // per template base
};

struct QualityModel {
  std::string name;
  std::string instrument = "M00001";
  std::string flowcell = "000000000-MIVRA";
  unsigned cycles = 0;  // cycles described; later cycles reuse the last window
  // Cycles per window of transition tables. Windows are centred on the
  // multiples of `window`: the first holds the first window / 2 cycles, so
  // the capped first cycles of a run have a table of their own.
  unsigned window = 1;
  bool binned = false;  // qualities written as the nearest of kBins
  unsigned mate_classes = 1;  // classes of each mate
  // [R1 class * mate_classes + R2 class]: a cluster's pair of classes;
  // adds up to 1.
  std::vector<double> class_weight;
  MateModel mate[2];  // R1, R2

  unsigned classes() const { return mate_classes; }
  // The class of `mate` in a cluster of pair class `pair`.
  unsigned MateClass(unsigned pair, int mate) const {
    return mate == 0 ? pair / mate_classes : pair % mate_classes;
  }
  unsigned windows() const { return (cycles + window / 2 + window - 1) / window; }
  // The window of cycle `cycle` (0-based), the last one past `cycles`.
  unsigned WindowOf(unsigned cycle) const;
};

// 10^(-Q/10): the error rate a quality claims.
double NominalErrorRate(int quality);

// The off-diagonal entries of a uniform substitution matrix (1/3 each).
std::array<std::array<double, 4>, 4> UniformSubstitution();

// Empty tables sized for `classes`, `cycles` and `window`, each mate's
// class the other's (pair weights equal on the diagonal),
// error rates nominal, substitutions uniform, no indels.
QualityModel EmptyQualityModel(unsigned classes, unsigned cycles,
                               unsigned window);

// Whether a name given to --seq_profile is a file rather than a built-in
// profile: it holds a '/' or a '.', which no built-in name does.
bool LooksLikeProfileFile(const std::string &name);

// Reads a profile written by WriteQualityModel. Bad contents end the run
// with one line naming the file and line.
QualityModel ReadQualityModel(const std::string &path);

// The profile as text, every number written so that reading it back gives
// the same model to within the printed precision.
std::string QualityModelText(const QualityModel &model,
                             const std::string &comment);

}  // namespace reads
