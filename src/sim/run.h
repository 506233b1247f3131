// The run driver: output files, seeding, loading the species table, the
// iterations and the final output, then the finishing steps, the closing of
// the output files and (in the entry point) the end of the log. The command
// checks the options and fills the run's parameters before it starts.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sim/committed_chimera.h"
#include "sim/iterations.h"
#include "sim/sim_state.h"

class SeqDB;
struct SimParams;

// What a finishing step is told: how the run ended and the community it
// wrote. The databases live until the last step has run.
struct RunFinish {
  RunEnd End = RunEnd::kCompleted;
  unsigned SpeciesCount = 0;  // species read from --input
  // The pair WriteFinalOutput was given: the SpeciesCount species, then the
  // chimeras in the order they joined, each named by FinalOutputLabel. Both
  // null on the accept-limit stop, which leaves --output empty.
  const SeqDB *FinalDB = nullptr;
  const std::vector<float> *FinalAbs = nullptr;
  // Bit i: species i was a parent of a chimera that joined.
  const std::vector<bool> *IsParent = nullptr;
  RunCounters Counters;  // the whole run's
};

// The label record SeqIndex of the final community has in --output.
std::string FinalOutputLabel(const RunFinish &Finish, unsigned SeqIndex);

// Runs once the simulation has ended, normally or at the accept limit,
// before the output files are closed and the log is finished.
using FinishingStep = std::function<void(const RunFinish &)>;

// What the features of a run hook into the driver.
struct RunHooks {
  ChimeraSink OnChimera;  // every committed candidate, in commit order
  std::vector<FinishingStep> FinishingSteps;  // run in registration order

  void AddFinishingStep(FinishingStep Step) {
    FinishingSteps.push_back(std::move(Step));
  }
  // Sinks added later see each record after the earlier ones.
  void AddChimeraSink(ChimeraSink Sink) {
    if (!OnChimera) {
      OnChimera = std::move(Sink);
      return;
    }
    OnChimera = [Earlier = std::move(OnChimera),
                 Later = std::move(Sink)](const CommittedChimera &Record) {
      Earlier(Record);
      Later(Record);
    };
  }
};

// One simulation run with the given parameters and hooks; returns how it
// ended. Fatal errors end the process as everywhere else. The entry point
// adds the features of the modules above this one (truth table, reads).
RunEnd RunSimulation(const SimParams &Params, const RunHooks &Hooks);
