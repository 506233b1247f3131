// --score: a detector's calls scored against a simulation's truth table.
#include "app/command_options.h"
#include "app/commands.h"
#include "app/run_report.h"
#include "app/score_options.h"
#include "truth/pipeline_mode.h"
#include "truth/score_mode.h"

namespace app {

int RunScoreCommand() {
  RefuseForeignOptions(Command::kScore);
  const truth::ScoreSettings settings = ScoreSettingsFromOptions();
  if (!settings.denoised_path.empty())
    return truth::RunPipelineScore(settings, ScoreReportWriter());
  return truth::RunScore(settings, ScoreReportWriter());
}

}  // namespace app
