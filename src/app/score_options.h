// --score's options: whether the command line asks for it, and its options
// checked and made into the settings of the scoring room before any file
// is read.
#pragma once

#include "score/score_settings.h"

namespace app {

// True when any option of the command was given, so that the entry point
// sends such a command line to --score (where a partial one is refused)
// rather than to a simulation that would ignore the options.
bool ScoreCommandRequested();

// Dies on the first mistake, cheap ones first (none needs a file), in a
// fixed order so that the same message wins when several options are
// wrong.
score::ScoreSettings ScoreSettingsFromOptions();

}  // namespace app
