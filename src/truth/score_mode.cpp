#include "truth/score_mode.h"

#include <cstdio>
#include <string>
#include <utility>

#include "truth/calls.h"
#include "truth/match.h"
#include "truth/sample_scores.h"
#include "truth/score_calls_options.h"
#include "truth/score_heading.h"
#include "truth/score_table.h"
#include "truth/truth_table.h"
#include "util/files.h"
#include "util/log.h"

namespace truth {

namespace {

MatchOptions MatchOptionsOf(const ScoreSettings &settings,
                            const std::vector<TruthRow> &truth,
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

void WriteText(FILE *f, const std::string &text) {
  WriteStdioFile(f, text.data(), int(text.size()));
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
  const std::vector<TruthRow> truth = ReadTruthTable(settings.truth_path);
  const MatchOptions options = MatchOptionsOf(settings, truth, meaning);
  const MatchResult match = MatchCalls(truth, calls, options, calls_path);
  std::vector<ScoreLine> lines = TallyScores(truth, match.scored);
  // A --samples truth is scored over all samples (above) and per sample.
  for (ScoreLine &line :
       SampleScoreLines(truth, calls, match, options, calls_path))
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
  const std::string heading = ScoreHeading(facts, match);
  const std::string text = heading + "\n\n" + FormatScoreText(lines);
  if (!settings.scoreout_path.empty()) {
    FILE *f = CreateStdioFile(settings.scoreout_path);
    WriteText(f, FormatScoreTsv(lines));
    CloseStdioFile(f);
  }
  if (on_scores) on_scores(lines, heading);
  fputs(text.c_str(), stdout);
  Log("%s", text.c_str());
  LogFinished();
  return 0;
}

}  // namespace truth
