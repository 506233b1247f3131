// The score split by model (score/model_search.h): sensitivity on the
// chimeras a de novo detector could rebuild apart from those it could
// not, and false positives on species with a perfect fake model apart
// from the others.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "score/detector_models.h"
#include "score/match.h"
#include "score/score_table.h"
#include "truth/truth_table.h"

namespace score {

// The models of what the detector read, by truth row (DetectorModels,
// pooled over the samples).
std::vector<std::optional<RowModel>> ScoredModels(
    const std::vector<truth::TruthRow> &truth, const MatchResult &match,
    const ModelSettings &settings);

// The model lines' order: exact, one_off, none (a row outside the
// detector's input counts as none).
constexpr size_t kModelKinds = 3;
size_t ModelLineOf(const std::optional<RowModel> &model);
const char *ModelLineName(size_t line);

// Three lines, scope "model", bins "exact", "one_off", "none", in that
// order: the scored sequences by the model of their letters.
std::vector<ScoreLine> ModelScoreLines(
    const std::vector<truth::TruthRow> &truth,
    const std::vector<ScoredRecord> &scored,
    const std::vector<std::optional<RowModel>> &models);

// For the line above the table: "; 480 of 506 chimeras findable de novo
// at fold 2 (94.9%: 470 exact, 10 one off); 6 species with an exact model".
std::string FindableClause(const std::vector<truth::TruthRow> &truth,
                           const std::vector<ScoredRecord> &scored,
                           const std::vector<std::optional<RowModel>> &models,
                           double fold);

}  // namespace score
