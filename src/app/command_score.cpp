// --score: a detector's calls scored against a simulation's truth table.
#include "app/command_options.h"
#include "app/commands.h"
#include "app/run_report.h"
#include "truth/score_mode.h"

namespace app {

int RunScoreCommand() {
  RefuseForeignOptions(Command::kScore);
  return truth::RunScore(ScoreReportWriter());
}

}  // namespace app
