#include "sim/entry.h"

#include <cstdio>

#include "app/core_params.h"
#include "eval/run_features.h"
#include "eval/score_mode.h"
#include "prep/prepare.h"
#include "report/run_report.h"
#include "sim/run.h"
#include "util/log.h"
#include "util/options.h"

int MivraMain(int argc, char **argv) {
  // Nothing at all given: a first-time user gets the main commands rather
  // than only "Missing --input". Still a run without input, so status 1.
  if (argc <= 1) {
    fputs(UsageText().c_str(), stderr);
    return 1;
  }
  ParseCommandLine(argc, argv);
  ApplyProcessSettings();
  if (opt_version) {
    printf("mivra v1.0.%s\n", kRevisionText);
    return 0;
  }
  if (opt_svnmods) {
    printf("Revision %s\n", kRevisionText);
    printf("%s\n", kLocalModsText);
    return 0;
  }
  report::CheckReportOption();
  if (eval::ScoreModeRequested())
    return eval::RunScore(report::ScoreReportWriter());
  if (!opt_prepare.empty()) {
    RunPrepare();
    LogFinished();
    return 0;
  }
  eval::CheckRunFeatureOptions();
  RunHooks Hooks;
  const report::RunReport Report;
  eval::AddRunFeatures(Hooks, Report.ReadsListener());
  Report.Hook(Hooks);
  CheckSimulationOptions();
  RunSimulation(SimParamsFromOptions(), Hooks);
  LogFinished();
  Report.PrintSummary();
  return 0;
}
