// --score: a detector's calls scored against a simulation's truth table.
#include "app/command_options.h"
#include "app/commands.h"
#include "app/run_report.h"
#include "app/score_options.h"
#include "score/denoised_mode.h"
#include "score/score_mode.h"

namespace app {

int RunScoreCommand() {
  RefuseForeignOptions(Command::kScore);
  const score::ScoreSettings settings = ScoreSettingsFromOptions();
  if (!settings.denoised_path.empty())
    return score::RunDenoisedScore(settings, ScoreReportWriter());
  return score::RunScore(settings, ScoreReportWriter());
}

}  // namespace app
