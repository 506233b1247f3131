#include "app/mivra_main.h"

#include <cstdio>

#include "app/commands.h"
#include "app/core_params.h"
#include "app/run_report.h"
#include "app/score_options.h"
#include "io/output_files.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

Command ChosenCommand() {
  if (!opt_learn_profile.empty()) return Command::kLearnProfile;
  if (!opt_read_stats.empty()) return Command::kReadStats;
  if (ScoreCommandRequested()) return Command::kScore;
  if (!opt_prepare.empty()) return Command::kPrepare;
  return Command::kSimulate;
}

namespace {

int RunChosenCommand() {
  switch (app::ChosenCommand()) {
    case app::Command::kScore: return app::RunScoreCommand();
    case app::Command::kPrepare: return app::RunPrepareCommand();
    case app::Command::kLearnProfile: return app::RunLearnProfileCommand();
    case app::Command::kReadStats: return app::RunReadStatsCommand();
    case app::Command::kSimulate: break;
  }
  return app::RunSimulateCommand();
}

}  // namespace

}  // namespace app

int MivraMain(int argc, char **argv) {
  // Nothing at all given: a first-time user gets the main commands rather
  // than only "Missing --input". Still a run without input, so status 1.
  if (argc <= 1) {
    fputs(UsageText().c_str(), stderr);
    return 1;
  }
  ParseCommandLine(argc, argv);
  app::ApplyProcessSettings();
  if (opt_version) {
    printf("mivra v1.0.%s\n", kRevisionText);
    return 0;
  }
  if (opt_svnmods) {
    printf("Revision %s\n", kRevisionText);
    printf("%s\n", kLocalModsText);
    return 0;
  }
  app::CheckReportOption();
  // Every output of the command goes into place at its successful end; a
  // failed or stopped run leaves the earlier files as they were.
  io::HoldOutputsUntilCommit();
  const int status = app::RunChosenCommand();
  if (status == 0) io::CommitOutputs();
  return status;
}
