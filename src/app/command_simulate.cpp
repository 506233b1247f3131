// A simulation run: the core run with the features the options ask for,
// wired in one visible order.
#include <memory>

#include "app/command_options.h"
#include "app/commands.h"
#include "app/core_params.h"
#include "app/pcr_options.h"
#include "app/run_features.h"
#include "app/run_report.h"
#include "app/samples_options.h"
#include "pcr/cycle_run.h"
#include "samples/samples_run.h"
#include "sim/run.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

int RunSimulateCommand() {
  CheckPcrOptions();
  CheckSamplesOptions();
  if (optgiven_samples) {
    RefuseForeignOptions(Command::kSimulate);
    return samples::RunSamplesSimulation(SamplesSettingsFromOptions());
  }
  CheckRunFeatureOptions();
  RefuseForeignOptions(Command::kSimulate);
  // The order matters: the truth and reads features set the chimera sink
  // first, and the report wraps it, so that it sees the reads they drew.
  RunHooks hooks;
  const SimParams params = SimParamsFromOptions();
  const RunReport report(params);
  AddRunFeatures(hooks, report.ReadsListener());
  report.Hook(hooks);
  CheckSimulationOptions();
  if (WantsCycleEngine())
    pcr::RunCycleSimulation(params, PcrSettingsFromOptions(), hooks);
  else
    RunSimulation(params, hooks);
  LogFinished();
  report.PrintSummary();
  return 0;
}

}  // namespace app
