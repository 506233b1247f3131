// The --score mode: reads a detector's calls and the simulation's truth
// table, and writes how well the detector did.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "truth/score_table.h"

namespace truth {

// True when any option of the mode was given, so that the entry point sends
// such a command line here (where a partial one is refused) rather than to
// a simulation that would ignore the options.
bool ScoreModeRequested();

// Hears the score lines and the heading line once the table is written.
using ScoreListener = std::function<void(const std::vector<ScoreLine> &lines,
                                         const std::string &heading)>;

// Runs the mode; returns the exit status (errors end the process instead).
int RunScore(const ScoreListener &on_scores = {});

}  // namespace truth
