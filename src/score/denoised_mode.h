// --score with --score_denoised: the calls of a detector run at the end of
// a read pipeline, on the sequences the pipeline made of the reads, scored
// against the records the simulation made and read.
#pragma once

#include "score/score_output.h"
#include "score/score_settings.h"

namespace score {

// Runs the mode; returns the exit status (errors end the process instead).
int RunDenoisedScore(const ScoreSettings &settings,
                     const ScoreListener &on_scores);

}  // namespace score
