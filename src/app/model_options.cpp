#include "app/model_options.h"

#include <cctype>
#include <cmath>

#include "score/detector_models.h"
#include "truth/model_columns.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

score::ModelSettings ModelSettingsFromOptions() {
  if (!(std::isfinite(opt_model_fold) && opt_model_fold >= 1.0))
    Die("--model_fold must be a number of at least 1, not %g", opt_model_fold);
  score::ModelSettings settings;
  settings.fold = opt_model_fold;
  return settings;
}

void WriteSimulationTruth(const std::string &path,
                          const std::vector<truth::TruthRow> &rows) {
  if (!optgiven_model_fold) {
    truth::WriteTruthTable(path, rows);
    return;
  }
  // Searched on the letters as the table writes them, upper case, as
  // --score reads them back: a run keeps its species' letter case.
  std::vector<truth::TruthRow> upper = rows;
  for (truth::TruthRow &row : upper)
    for (char &letter : row.sequence) letter = char(toupper(letter));
  const std::vector<std::optional<score::RowModel>> models =
      score::DetectorModels(upper, score::DefaultDetectorInput(upper),
                            ModelSettingsFromOptions(),
                            score::ModelScope::kPooled);
  std::vector<truth::ModelColumns> columns;
  columns.reserve(rows.size());
  for (const std::optional<score::RowModel> &model : models)
    columns.push_back(score::FormatRowModel(rows, model));
  truth::WriteTruthTableWithModels(path, rows, columns);
}

}  // namespace app
