/*
 * Scores a detector's verdicts by the de novo model each scored truth row has. The models are
 * built for the input the detector read, and each scored record is counted into the line of its
 * model's kind. A closing clause reports how many scored chimeras have an exact or one-off model.
 */
#include "score/model_scores.h"

#include <cstdio>

namespace score {

std::vector<std::optional<RowModel>> ScoredModels(
    const std::vector<truth::TruthRow> &truth, const MatchResult &match,
    const ModelSettings &settings) {
  // Models are built for match.input, the input the detector read, pooled rather than per sample,
  // and are indexed by truth row as ScoredRecord::row is.
  return DetectorModels(truth, match.input, settings, ModelScope::kPooled);
}

namespace {

constexpr ModelKind kLineKinds[kModelKinds] = {
    ModelKind::kExact, ModelKind::kOneOff, ModelKind::kNone};

}  // namespace

size_t ModelLineOf(const std::optional<RowModel> &model) {
  const ModelKind kind = model ? model->kind : ModelKind::kNone;
  return kind == ModelKind::kExact    ? 0
         : kind == ModelKind::kOneOff ? 1
                                      : 2;
}

const char *ModelLineName(size_t line) { return ModelKindName(kLineKinds[line]); }

std::vector<ScoreLine> ModelScoreLines(
    const std::vector<truth::TruthRow> &truth,
    const std::vector<ScoredRecord> &scored,
    const std::vector<std::optional<RowModel>> &models) {
  std::vector<ScoreLine> lines;
  // Every kind gets a line before counting, so a kind with no records still shows.
  for (size_t line = 0; line < kModelKinds; ++line)
    lines.push_back({"model", ModelLineName(line), {}});
  for (const ScoredRecord &record : scored)
    lines[ModelLineOf(models[record.row])].counts.Add(truth[record.row].kind,
                                                      record.verdict);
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
    // Species rows are left out of the chimera count; an exact model on one is tallied apart in
    // fakes.
    if (truth[record.row].kind == truth::TruthKind::kSpecies) {
      fakes += kind == ModelKind::kExact;
      continue;
    }
    ++chimeras;
    exact += kind == ModelKind::kExact;
    one_off += kind == ModelKind::kOneOff;
  }
  // With no chimeras scored the share stays NA rather than dividing by zero; for example, 3 exact
  // and 1 one-off of 8 chimeras gives 50.0%.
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
