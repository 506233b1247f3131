// The core's parameters from the command line: the options become the
// plain values the simulation is given (the aligner's scores, the
// simulation's settings) or the switches of the modules that own them
// (progress, matrix log). Each command builds its settings like this in
// app/ (PrepareSettings, ScoreSettings, the report's RunSettings); no room
// below app/ reads an option, and scripts/check-includes.sh refuses
// util/options.h anywhere but app/ and util/.
#pragma once

#include "align/alnparams.h"
#include "sim/sim_params.h"

namespace app {

// Sets the process-wide switches from the options: --quiet for the progress
// display, --logmemgrows for the aligner's matrices. Once, right after the
// command line is parsed, whatever the command.
void ApplyProcessSettings();

// --match and --mismatch. Their signs are checked by the aligner, at the
// first alignment, as they always were.
AlignScores AlignScoresFromOptions();

// A simulation's checks of its options: dies on a missing --input or
// output, on --k or --mivra_abnoisepct out of range, and warns when a
// window the user set can accept nothing.
void CheckSimulationOptions();

// A simulation's parameters, read from the options alone (no check, no
// message): the report is given the same values the run is.
SimParams SimParamsFromOptions();

}  // namespace app
