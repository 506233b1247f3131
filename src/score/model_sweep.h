// One detector's calls scored at several folds (--model_sweep): which
// chimeras were findable at each, and the detector's sensitivity on them
// and precision with perfect fakes set aside, the curve users tune a fold
// or an abundance skew on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "score/match.h"
#include "score/score_table.h"
#include "truth/truth_table.h"

namespace score {

// Parses "1,1.5,2,4": folds of at least 1, ascending or not, each once.
// False on anything else.
bool ParseFolds(const std::string &text, std::vector<double> &folds);

// The table, header first: fold, chimeras (scored), findable (exact or
// one off), findable_share, tp and fn on the findable ones,
// sensitivity_findable, sensitivity (on all chimeras), fp, fp_fake (on
// species with an exact model), precision and precision_no_fakes (fp_fake
// set aside). Unsure calls count in none of them.
std::vector<std::vector<std::string>> ModelSweepTable(
    const std::vector<truth::TruthRow> &truth, const MatchResult &match,
    const std::vector<double> &folds);

// The same table from the three model lines (exact, one_off, none; see
// ModelScoreLines) `lines_at` gives at each fold.
std::vector<std::vector<std::string>> ModelSweepTableOf(
    const std::vector<double> &folds,
    const std::function<std::vector<ScoreLine>(double fold)> &lines_at);

// The table as printed after the score; written as TSV to `sweepout_path`
// too unless it is empty.
std::string SweepOutput(const std::vector<std::vector<std::string>> &table,
                        const std::string &sweepout_path);

}  // namespace score
