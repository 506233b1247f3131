// Everything --score is asked for, as the front door checked it before any
// file is read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "score/detector_input.h"
#include "score/match.h"
#include "score/model_search.h"

namespace score {

// Beyond a few differences a sequence is no longer a slightly wrong copy
// of a record but something else (a chimera of two records differs from
// its top parent by 3% or more); the band also grows with the limit.
constexpr unsigned kMostScoreDiffs = 20;

struct ScoreSettings {
  std::string calls_path;     // --score
  std::string truth_path;     // --truth
  std::string scoreout_path;  // --scoreout; empty: none
  // --score_as; unset: not given (a FASTA then needs it).
  std::optional<FastaMeaning> score_as;
  // --score_input; unset: the truth's default input.
  std::optional<DetectorInput> input;
  UnsureCount unsure = UnsureCount::kApart;  // --score_unsure
  bool unsure_given = false;
  bool partial = false;  // --score_partial
  // --score_denoised: the sequences a read pipeline's detector read; empty
  // when the detector read the simulation's records.
  std::string denoised_path;
  unsigned max_diffs = 0;  // --score_maxdiffs
  // --score_spurious_ok: score even when more than half of the sequences
  // match no record read (refused otherwise, as another run's truth).
  bool spurious_ok = false;
  // --model_fold: the score split by model; unset: not asked.
  std::optional<ModelSettings> model;
  std::vector<double> sweep_folds;  // --model_sweep; empty: none
  std::string sweepout_path;        // --sweepout; empty: none
};

// "apart", "chimera", "nonchimera": the values of --score_unsure.
const char *UnsureCountName(UnsureCount unsure);

}  // namespace score
