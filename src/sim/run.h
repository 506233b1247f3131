// The run driver: option checks, output files, seeding, loading, the
// iterations and the final output, then the finishing steps, the closing of
// the output files and (in the entry point) the end of the log.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "sim/committed_chimera.h"
#include "sim/iterations.h"

// Runs once the simulation has ended, normally or at the accept limit,
// before the output files are closed and the log is finished.
using FinishingStep = std::function<void(RunEnd)>;

// What the features of a run hook into the driver.
struct RunHooks {
  ChimeraSink OnChimera;  // every committed candidate, in commit order
  std::vector<FinishingStep> FinishingSteps;  // run in registration order

  void AddFinishingStep(FinishingStep Step) {
    FinishingSteps.push_back(std::move(Step));
  }
};

// One simulation run with the given hooks; returns how it ended. Fatal
// errors end the process as everywhere else.
RunEnd RunSimulation(const RunHooks &Hooks);

// The program's run: registers the features the options ask for, then runs
// the simulation.
void RunDriver();
