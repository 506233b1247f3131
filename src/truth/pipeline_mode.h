// --score with --score_denoised: the calls of a detector run at the end of
// a read pipeline, on the sequences the pipeline made of the reads, scored
// against the records the simulation made and read.
#pragma once

#include "truth/score_mode.h"

namespace truth {

// Runs the mode; returns the exit status (errors end the process instead).
int RunPipelineScore(const ScoreSettings &settings,
                     const ScoreListener &on_scores);

}  // namespace truth
