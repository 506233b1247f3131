/*
 * Runs the --score mode: it checks the options, reads the detector's calls and the truth table,
 * matches one against the other and reports the scores. RunScore either hands over to the pipeline
 * mode or works in order: it rejects an empty calls file, settles what a FASTA means, builds the
 * match options from the truth, tallies the pooled lines and appends the per-sample lines after
 * them. The heading and every line are built before any output. Then the TSV goes to --scoreout,
 * the listener hears the lines, and the text goes to stdout and the log.
 */
#include "truth/score_mode.h"

#include <cstdio>
#include <string>
#include <utility>

#include "io/output_stream.h"
#include "truth/calls.h"
#include "truth/match.h"
#include "truth/pipeline_mode.h"
#include "truth/sample_scores.h"
#include "truth/score_calls_options.h"
#include "truth/score_heading.h"
#include "truth/score_table.h"
#include "truth/truth_table.h"
#include "util/files.h"
#include "util/log.h"
#include "util/options.h"

namespace truth {

namespace {

// Cheap mistakes first: none of them needs a file to be read.
void CheckScoreOptions() {
  // Without --score every branch ends the process. If neither of the first two checks fires, only
  // PipelineScoreRequested can have asked for the mode, so its options are the ones named.
  if (!optgiven_score) {
    if (optgiven_truth || optgiven_score_as || optgiven_scoreout)
      Die("--truth, --score_as and --scoreout go with --score");
    if (optgiven_score_input || optgiven_score_unsure || optgiven_score_partial)
      Die("--score_input, --score_unsure and --score_partial go with --score");
    Die("--score_denoised and --score_maxdiffs go with --score");
  }
  if (opt_score.empty()) Die("--score needs the file of a detector's calls");
  if (opt_truth.empty())
    Die("--score needs --truth, the --truthout table of the simulation");
  if (optgiven_score_as && opt_score_as != "kept" && opt_score_as != "flagged")
    Die("--score_as must be kept or flagged, not '%s'", opt_score_as.c_str());
  // Parsed here only to check the text; MatchOptionsOf parses it again once the truth is read.
  DetectorInput input;
  if (optgiven_score_input && !ParseDetectorInput(opt_score_input, input))
    Die("--score_input must be output, accout or derep, not '%s'",
        opt_score_input.c_str());
  if (optgiven_score_unsure && opt_score_unsure != "apart" &&
      opt_score_unsure != "chimera" && opt_score_unsure != "nonchimera")
    Die("--score_unsure must be apart, chimera or nonchimera, not '%s'",
        opt_score_unsure.c_str());
  if (optgiven_scoreout && opt_scoreout.empty())
    Die("--scoreout needs a file name");
  if (optgiven_input || optgiven_output || optgiven_accout)
    Die("--score runs on its own: it takes no --input, --output or --accout");
}

MatchOptions MatchOptionsOf(const std::vector<TruthRow> &truth,
                            FastaMeaning meaning) {
  MatchOptions options;
  options.meaning = meaning;
  // CheckScoreOptions has already checked this text, so the parse result is not tested again;
  // CheckDetectorInput then holds the choice against the truth's rows.
  if (optgiven_score_input) {
    DetectorInput input = DetectorInput::kOutput;
    ParseDetectorInput(opt_score_input, input);
    CheckDetectorInput(truth, input, opt_truth);
    options.input = input;
  }
  // Any value other than chimera or nonchimera gives kApart.
  options.unsure = UnsureOption();
  options.partial = optgiven_score_partial;
  return options;
}

void WriteText(FILE *f, const std::string &text) {
  WriteStdioFile(f, text.data(), int(text.size()));
}

}  // namespace

bool ScoreModeRequested() {
  return optgiven_score || optgiven_truth || optgiven_score_as ||
         optgiven_scoreout || optgiven_score_input || optgiven_score_unsure ||
         optgiven_score_partial || PipelineScoreRequested();
}

int RunScore(const ScoreListener &on_scores) {
  CheckScoreOptions();
  if (PipelineScoreRequested()) return RunPipelineScore(on_scores);
  const CallsFile calls = ReadCalls(opt_score);
  // A detector that stopped before writing looks like one that kept or
  // flagged nothing; neither can be scored as a success.
  if (calls.calls.empty())
    Die("%s is empty: no call shows that the detector ran to the end (one "
        "that failed may leave an empty file); score its table or its other "
        "FASTA instead",
        opt_score.c_str());
  const FastaMeaning meaning = CallsMeaning(calls);
  CheckFastaOptions(calls, meaning);
  // With its letters, for records with the same letters are one sequence
  // however they are named.
  const std::vector<TruthRow> truth = ReadTruthTable(opt_truth);
  const MatchOptions options = MatchOptionsOf(truth, meaning);
  const MatchResult match = MatchCalls(truth, calls, options, opt_score);
  // Pooled lines come first. SampleScoreLines adds none for a truth without a sample column, so a
  // single-sample score is just these lines.
  std::vector<ScoreLine> lines = TallyScores(truth, match.scored);
  // A --samples truth is scored over all samples (above) and per sample.
  for (ScoreLine &line :
       SampleScoreLines(truth, calls, match, options, opt_score))
    lines.push_back(std::move(line));

  // Everything is known before anything is written, so a failure leaves no
  // half-written table behind.
  ScoreHeadingFacts facts;
  facts.calls_path = opt_score;
  facts.truth_path = opt_truth;
  facts.calls = &calls;
  facts.shape = calls.shape;
  facts.meaning = meaning;
  facts.unsure = UnsureOption();
  const std::string heading = ScoreHeading(facts, match);
  const std::string text = heading + "\n\n" + FormatScoreText(lines);
  // --scoreout gets the tab-separated lines without the heading; stdout and the log get the
  // heading, a blank line and the text table.
  if (!opt_scoreout.empty()) {
    FILE *f = io::CreateOutputFile(opt_scoreout);
    WriteText(f, FormatScoreTsv(lines));
    io::CloseOutputFile(f);
  }
  if (on_scores) on_scores(lines, heading);
  fputs(text.c_str(), stdout);
  Log("%s", text.c_str());
  LogFinished();
  return 0;
}

}  // namespace truth
