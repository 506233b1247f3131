#include "score/model_scores.h"

#include <cstdio>

namespace score {

std::vector<std::optional<RowModel>> ScoredModels(
    const std::vector<truth::TruthRow> &truth, const MatchResult &match,
    const ModelSettings &settings) {
  return DetectorModels(truth, match.input, settings, ModelScope::kPooled);
}

std::vector<ScoreLine> ModelScoreLines(
    const std::vector<truth::TruthRow> &truth,
    const std::vector<ScoredRecord> &scored,
    const std::vector<std::optional<RowModel>> &models) {
  const ModelKind kinds[] = {ModelKind::kExact, ModelKind::kOneOff,
                             ModelKind::kNone};
  std::vector<ScoreLine> lines;
  for (ModelKind kind : kinds) lines.push_back({"model", ModelKindName(kind), {}});
  for (const ScoredRecord &record : scored) {
    const std::optional<RowModel> &model = models[record.row];
    const ModelKind kind = model ? model->kind : ModelKind::kNone;
    const size_t line = kind == ModelKind::kExact    ? 0
                        : kind == ModelKind::kOneOff ? 1
                                                     : 2;
    lines[line].counts.Add(truth[record.row].kind, record.verdict);
  }
  return lines;
}

std::string FindableClause(const std::vector<truth::TruthRow> &truth,
                           const std::vector<ScoredRecord> &scored,
                           const std::vector<std::optional<RowModel>> &models,
                           double fold) {
  unsigned long long chimeras = 0, exact = 0, one_off = 0, fakes = 0;
  for (const ScoredRecord &record : scored) {
    const std::optional<RowModel> &model = models[record.row];
    const ModelKind kind = model ? model->kind : ModelKind::kNone;
    if (truth[record.row].kind == truth::TruthKind::kSpecies) {
      fakes += kind == ModelKind::kExact;
      continue;
    }
    ++chimeras;
    exact += kind == ModelKind::kExact;
    one_off += kind == ModelKind::kOneOff;
  }
  char share[32] = "NA";
  if (chimeras > 0)
    snprintf(share, sizeof share, "%.1f%%",
             100.0 * double(exact + one_off) / double(chimeras));
  char text[256];
  snprintf(text, sizeof text,
           "; %llu of %llu chimeras findable de novo at fold %g (%s: %llu "
           "exact, %llu one off); %llu species with an exact model",
           exact + one_off, chimeras, fold, share, exact, one_off, fakes);
  return text;
}

}  // namespace score
