#include "app/model_options.h"

#include <cctype>
#include <cmath>

#include "score/detector_models.h"
#include "truth/model_columns.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

namespace {

// The rows' models among the sequences their detector reads by default,
// over every sample or within each.
std::vector<truth::ModelColumns> ModelColumnsOf(
    const std::vector<truth::TruthRow> &rows, score::ModelScope scope) {
  // Searched on the letters as the table writes them, upper case, as
  // --score reads them back: a run keeps its species' letter case.
  std::vector<truth::TruthRow> upper = rows;
  for (truth::TruthRow &row : upper)
    for (char &letter : row.sequence) letter = char(toupper(letter));
  const std::vector<std::optional<score::RowModel>> models =
      score::DetectorModels(upper, score::DefaultDetectorInput(upper),
                            ModelSettingsFromOptions(), scope);
  std::vector<truth::ModelColumns> columns;
  columns.reserve(rows.size());
  for (const std::optional<score::RowModel> &model : models)
    columns.push_back(score::FormatRowModel(rows, model));
  return columns;
}

}  // namespace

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
  truth::WriteTruthTableWithModels(
      path, rows, ModelColumnsOf(rows, score::ModelScope::kPooled));
}

void WriteSamplesTruth(const std::string &path,
                       const std::vector<truth::TruthRow> &rows) {
  truth::WriteSamplesTruthTableWithModels(
      path, rows, ModelColumnsOf(rows, score::ModelScope::kPooled),
      ModelColumnsOf(rows, score::ModelScope::kPerSample));
}

}  // namespace app
