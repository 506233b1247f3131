// The --score mode: reads a detector's calls and the simulation's truth
// table, and writes how well the detector did.
#pragma once

#include "score/score_output.h"
#include "score/score_settings.h"

namespace score {

// Runs the mode; returns the exit status (errors end the process instead).
int RunScore(const ScoreSettings &settings, const ScoreListener &on_scores = {});

}  // namespace score
