/*
 * Checks --score's options and builds the scoring settings from them. ScoreCommandRequested
 * reports whether any scoring option was given. ScoreSettingsFromOptions then runs
 * CheckScoreOptions, and CheckDenoisedOptions when any denoised option is present, dying on the
 * first mistake. Only then are the options copied into ScoreSettings. The model fold, sweep folds
 * and sweepout name are checked while the settings are filled.
 */
#include "app/score_options.h"

#include "app/model_options.h"
#include "score/model_sweep.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

namespace {

// Any one of the three counts, so --score_spurious_ok alone still leads to the denoised checks,
// where it is refused without --score_denoised.
bool DenoisedScoreRequested() {
  return optgiven_score_denoised || optgiven_score_maxdiffs ||
         optgiven_score_spurious_ok;
}

void CheckScoreOptions() {
  // Without --score, every path dies, and the first group found names the message. For example,
  // --score_spurious_ok alone passes the first two tests and gets the third message.
  if (!optgiven_score) {
    if (optgiven_truth || optgiven_score_as || optgiven_scoreout)
      Die("--truth, --score_as and --scoreout go with --score");
    if (optgiven_score_input || optgiven_score_unsure || optgiven_score_partial)
      Die("--score_input, --score_unsure and --score_partial go with --score");
    if (!optgiven_score_denoised && !optgiven_score_maxdiffs)
      Die("--score_spurious_ok goes with --score and --score_denoised");
    Die("--score_denoised and --score_maxdiffs go with --score");
  }
  if (opt_score.empty()) Die("--score needs the file of a detector's calls");
  if (opt_truth.empty())
    Die("--score needs --truth, the --truthout table of the simulation");
  if (optgiven_score_as && opt_score_as != "kept" && opt_score_as != "flagged")
    Die("--score_as must be kept or flagged, not '%s'", opt_score_as.c_str());
  // Parsed here only to refuse a bad value; ScoreSettingsFromOptions parses it again for the
  // settings.
  score::DetectorInput input;
  if (optgiven_score_input && !score::ParseDetectorInput(opt_score_input, input))
    Die("--score_input must be output, accout or derep, not '%s'",
        opt_score_input.c_str());
  if (optgiven_score_unsure && opt_score_unsure != "apart" &&
      opt_score_unsure != "chimera" && opt_score_unsure != "nonchimera")
    Die("--score_unsure must be apart, chimera or nonchimera, not '%s'",
        opt_score_unsure.c_str());
  if (optgiven_scoreout && opt_scoreout.empty())
    Die("--scoreout needs a file name");
  // The simulation's input and outputs are refused, since --score reads only its own files.
  if (optgiven_input || optgiven_output || optgiven_accout)
    Die("--score runs on its own: it takes no --input, --output or --accout");
}

void CheckDenoisedOptions() {
  // Reached when --score_maxdiffs or --score_spurious_ok is given without --score_denoised; the
  // message names --score_maxdiffs if it was given, else --score_spurious_ok.
  if (!optgiven_score_denoised)
    Die("%s goes with --score_denoised, the sequences a read pipeline's "
        "detector read",
        optgiven_score_maxdiffs ? "--score_maxdiffs" : "--score_spurious_ok");
  if (opt_score_denoised.empty())
    Die("--score_denoised needs the FASTA of the sequences the detector read");
  if (optgiven_score_input)
    Die("--score_input names records of the simulation as the detector's "
        "input; with --score_denoised it read the pipeline's sequences: give "
        "one of the two");
  // For example, a --score_maxdiffs above kMostScoreDiffs dies here, before any file is read.
  if (opt_score_maxdiffs > score::kMostScoreDiffs)
    Die("--score_maxdiffs %u is above %u: a sequence that far from every "
        "record is not a copy of one",
        opt_score_maxdiffs, score::kMostScoreDiffs);
}

// Any other value, including the unset default, maps to kApart; CheckScoreOptions has already
// refused other given values.
score::UnsureCount UnsureFromOption() {
  if (opt_score_unsure == "chimera") return score::UnsureCount::kChimera;
  if (opt_score_unsure == "nonchimera") return score::UnsureCount::kNotChimera;
  return score::UnsureCount::kApart;
}

}  // namespace

bool ScoreCommandRequested() {
  return optgiven_score || optgiven_truth || optgiven_score_as ||
         optgiven_scoreout || optgiven_score_input || optgiven_score_unsure ||
         optgiven_score_partial || DenoisedScoreRequested();
}

score::ScoreSettings ScoreSettingsFromOptions() {
  CheckScoreOptions();
  if (DenoisedScoreRequested()) CheckDenoisedOptions();
  score::ScoreSettings settings;
  settings.calls_path = opt_score;
  settings.truth_path = opt_truth;
  settings.scoreout_path = opt_scoreout;
  // score_as keeps its default unless given; only "kept" or "flagged" can reach here.
  if (optgiven_score_as)
    settings.score_as = opt_score_as == "kept" ? score::FastaMeaning::kKept
                                               : score::FastaMeaning::kFlagged;
  if (optgiven_score_input) {
    // The kOutput default is replaced by the parse, which CheckScoreOptions has already shown
    // succeeds for this value.
    score::DetectorInput input = score::DetectorInput::kOutput;
    score::ParseDetectorInput(opt_score_input, input);
    settings.input = input;
  }
  settings.unsure = UnsureFromOption();
  settings.unsure_given = optgiven_score_unsure;
  settings.partial = optgiven_score_partial;
  // denoised_path is set only for a denoised score, while max_diffs and spurious_ok are copied in
  // every case.
  if (DenoisedScoreRequested()) settings.denoised_path = opt_score_denoised;
  settings.max_diffs = opt_score_maxdiffs;
  settings.spurious_ok = opt_score_spurious_ok;
  if (optgiven_model_fold) settings.model = ModelSettingsFromOptions();
  if (optgiven_model_sweep) {
    // --model_sweep must parse as distinct folds of at least 1, for example "1,1.5,2,4".
    if (!score::ParseFolds(opt_model_sweep, settings.sweep_folds))
      Die("--model_sweep must be folds of at least 1, each once, separated "
          "by commas (1,1.5,2,4), not '%s'",
          opt_model_sweep.c_str());
  }
  if (optgiven_sweepout && opt_sweepout.empty()) Die("--sweepout needs a file name");
  settings.sweepout_path = opt_sweepout;
  return settings;
}

}  // namespace app
