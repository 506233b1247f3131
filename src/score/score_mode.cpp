#include "score/score_mode.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "score/calls.h"
#include "score/match.h"
#include "score/model_scores.h"
#include "score/model_sweep.h"
#include "io/output_stream.h"
#include "util/files.h"
#include "score/sample_scores.h"
#include "score/score_calls_options.h"
#include "score/score_heading.h"
#include "score/score_output.h"
#include "score/score_table.h"
#include "truth/truth_table.h"
#include "util/log.h"

namespace score {

namespace {

MatchOptions MatchOptionsOf(const ScoreSettings &settings,
                            const std::vector<truth::TruthRow> &truth,
                            FastaMeaning meaning) {
  MatchOptions options;
  options.meaning = meaning;
  if (settings.input) {
    CheckDetectorInput(truth, *settings.input, settings.truth_path);
    options.input = settings.input;
  }
  options.unsure = settings.unsure;
  options.partial = settings.partial;
  return options;
}

// The lines by model after all others, and the findable share in the
// line above the table.
void AddModelScores(const std::vector<truth::TruthRow> &truth,
                    const MatchResult &match, const ModelSettings &settings,
                    std::vector<ScoreLine> &lines, std::string &heading) {
  const std::vector<std::optional<RowModel>> models =
      ScoredModels(truth, match, settings);
  for (ScoreLine &line : ModelScoreLines(truth, match.scored, models))
    lines.push_back(std::move(line));
  heading += FindableClause(truth, match.scored, models, settings.fold);
}

// With --model_fold and a --samples truth, the model of each row within
// its sample; else none.
std::vector<std::optional<RowModel>> SampleModels(
    const std::vector<truth::TruthRow> &truth, const MatchResult &match,
    const ScoreSettings &settings) {
  if (!settings.model || SampleNamesOf(truth).empty()) return {};
  return DetectorModels(truth, match.input, *settings.model, ModelScope::kPerSample);
}

// The species scored, with their reads (else abundance) and verdict.
std::vector<ReadSpecies> SpeciesRead(const std::vector<truth::TruthRow> &truth,
                                     const std::vector<ScoredRecord> &scored,
                                     UnsureCount unsure) {
  std::vector<ReadSpecies> species;
  for (const ScoredRecord &record : scored) {
    const truth::TruthRow &row = truth[record.row];
    if (row.kind != truth::TruthKind::kSpecies) continue;
    double reads = row.reads ? double(*row.reads)
                             : std::strtod((row.sim_abundance ? *row.sim_abundance
                                                              : row.abundance).c_str(),
                                           nullptr);
    if (!(reads > 0)) continue;  // no read, nothing to place on a log axis
    species.push_back({row.label, SpeciesOrigins()[SpeciesOriginIndex(row)], reads,
                       CountedAs(record.verdict, unsure) == Verdict::kChimera});
  }
  return species;
}

}  // namespace

int RunScore(const ScoreSettings &settings, const ScoreListener &on_scores) {
  const std::string &calls_path = settings.calls_path;
  const CallsFile calls = ReadCalls(calls_path);
  // A detector that stopped before writing looks like one that kept or
  // flagged nothing; neither can be scored as a success.
  if (calls.calls.empty())
    Die("%s is empty: no call shows that the detector ran to the end (one "
        "that failed may leave an empty file); score its table or its other "
        "FASTA instead",
        calls_path.c_str());
  const FastaMeaning meaning = CallsMeaning(settings, calls);
  CheckFastaOptions(settings, calls, meaning);
  // With its letters, for records with the same letters are one sequence
  // however they are named.
  const std::vector<truth::TruthRow> truth =
      truth::ReadTruthTable(settings.truth_path);
  const MatchOptions options = MatchOptionsOf(settings, truth, meaning);
  const MatchResult match = MatchCalls(truth, calls, options, calls_path);
  std::vector<ScoreLine> lines = TallyScores(truth, match.scored);
  // A --samples truth is scored over all samples (above) and per sample;
  // by model, each sample's lines come after the pooled ones.
  std::vector<ScoreLine> sample_model_lines;
  const std::vector<std::optional<RowModel>> sample_models =
      SampleModels(truth, match, settings);
  const SampleModelLines by_model{sample_models, &sample_model_lines};
  for (ScoreLine &line :
       SampleScoreLines(truth, calls, match, options, calls_path,
                        sample_models.empty() ? nullptr : &by_model))
    lines.push_back(std::move(line));

  // Everything is known before anything is written, so a failure leaves no
  // half-written table behind.
  ScoreHeadingFacts facts;
  facts.calls_path = calls_path;
  facts.truth_path = settings.truth_path;
  facts.calls = &calls;
  facts.shape = calls.shape;
  facts.meaning = meaning;
  facts.unsure = settings.unsure;
  std::string heading = ScoreHeading(facts, match);
  if (settings.model) AddModelScores(truth, match, *settings.model, lines, heading);
  for (ScoreLine &line : sample_model_lines) lines.push_back(std::move(line));
  std::string table_text = FormatScoreText(lines);
  if (!settings.sweep_folds.empty())
    table_text += SweepOutput(ModelSweepTable(truth, match, settings.sweep_folds),
                              settings.sweepout_path);
  FinishedScore finished{heading, table_text, FormatScoreTsv(lines),
                         lines, {}, true, std::nullopt};
  finished.species = SpeciesRead(truth, match.scored, options.unsure);
  for (const ScoredRecord &record : match.scored)
    if (!truth[record.row].reads) finished.species_reads = false;
  WriteScore(settings.scoreout_path, finished, on_scores);
  return 0;
}

}  // namespace score
