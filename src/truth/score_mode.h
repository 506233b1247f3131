// The --score mode: reads a detector's calls and the simulation's truth
// table, and writes how well the detector did.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "truth/score_settings.h"
#include "truth/score_table.h"

namespace truth {

// Hears the score lines and the heading line once the table is written.
using ScoreListener = std::function<void(const std::vector<ScoreLine> &lines,
                                         const std::string &heading)>;

// Runs the mode; returns the exit status (errors end the process instead).
int RunScore(const ScoreSettings &settings, const ScoreListener &on_scores = {});

}  // namespace truth
