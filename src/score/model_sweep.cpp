/*
 * Builds the --model_sweep table. ModelSweepTable reruns the model search at each fold and scores
 * the calls into exact, one_off and none lines. ModelSweepTableOf turns those three lines into one
 * row per fold. SweepOutput prints the table aligned, first writing it as TSV when a path is
 * given.
 */
#include "score/model_sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "score/model_scores.h"
#include "score/score_table.h"
#include "io/output_stream.h"
#include "util/files.h"
#include "util/decimal.h"

namespace score {

namespace {

std::string FoldText(double fold) {
  char text[32];
  // %g gives the shortest form: 2 prints as 2, 1.5 as 1.5.
  snprintf(text, sizeof text, "%g", fold);
  return text;
}

}  // namespace

bool ParseFolds(const std::string &text, std::vector<double> &folds) {
  folds.clear();
  size_t start = 0;
  // Looping while start <= size also sends an empty text, or the empty field after a trailing
  // comma, to the parser; the last field ends at text.size(), which moves start past it.
  while (start <= text.size()) {
    const size_t end = std::min(text.find(',', start), text.size());
    double fold = 0;
    // The first bad, non-finite, below-1 or repeated fold rejects the whole list, and `folds` then
    // holds only the folds before it.
    if (!ParseDecimalDouble(std::string_view(text).substr(start, end - start), fold) ||
        !std::isfinite(fold) || fold < 1 ||
        std::find(folds.begin(), folds.end(), fold) != folds.end())
      return false;
    folds.push_back(fold);
    start = end + 1;
  }
  return !folds.empty();
}

std::vector<std::vector<std::string>> ModelSweepTableOf(
    const std::vector<double> &folds,
    const std::function<std::vector<ScoreLine>(double fold)> &lines_at) {
  std::vector<std::vector<std::string>> table = {
      {"fold", "chimeras", "findable", "findable_share", "tp", "fn",
       "sensitivity_findable", "sensitivity", "fp", "fp_fake", "precision",
       "precision_no_fakes"}};
  for (double fold : folds) {
    const std::vector<ScoreLine> lines = lines_at(fold);
    // `lines_at` must give the exact, one_off and none lines first, in that order.
    const ScoreCounts &exact = lines[0].counts, &one_off = lines[1].counts,
                      &none = lines[2].counts;
    const uint64_t tp = exact.tp + one_off.tp, fn = exact.fn + one_off.fn;
    const uint64_t all_tp = tp + none.tp, all_fn = fn + none.fn;
    // Example: exact tp 8 fn 2 fp 1, one_off tp 1 fn 1 fp 0 and none tp 0 fn 3 fp 2 give 15
    // chimeras, 12 findable, tp 9, fp 3 and fp_fake 1, so precision is 9/12 and precision_no_fakes
    // is 9/11.
    const uint64_t fp = exact.fp + one_off.fp + none.fp, fake = exact.fp;
    table.push_back({FoldText(fold), std::to_string(all_tp + all_fn),
                     std::to_string(tp + fn),
                     ScoreRatio(tp + fn, all_tp + all_fn), std::to_string(tp),
                     std::to_string(fn), ScoreRatio(tp, tp + fn),
                     ScoreRatio(all_tp, all_tp + all_fn), std::to_string(fp),
                     std::to_string(fake), ScoreRatio(all_tp, all_tp + fp),
                     ScoreRatio(all_tp, all_tp + fp - fake)});
  }
  return table;
}

std::vector<std::vector<std::string>> ModelSweepTable(
    const std::vector<truth::TruthRow> &truth, const MatchResult &match,
    const std::vector<double> &folds) {
  return ModelSweepTableOf(folds, [&](double fold) {
    // Only the fold changes; every other setting keeps its default.
    ModelSettings settings;
    settings.fold = fold;
    return ModelScoreLines(truth, match.scored, ScoredModels(truth, match, settings));
  });
}

std::string SweepOutput(const std::vector<std::vector<std::string>> &table,
                        const std::string &sweepout_path) {
  if (!sweepout_path.empty()) {
    const std::string tsv = FormatTsvTable(table);
    FILE *f = io::CreateOutputFile(sweepout_path);
    WriteStdioFile(f, tsv.data(), int(tsv.size()));
    io::CloseOutputFile(f);
  }
  return "\nBy fold (--model_sweep): the chimeras a de novo detector could "
         "find at each\n\n" +
         FormatAlignedTable(table);
}

}  // namespace score
