#include "truth/score_mode.h"

#include <cstdio>
#include <string>

#include "truth/calls.h"
#include "truth/match.h"
#include "truth/score_table.h"
#include "truth/truth_table.h"
#include "util/files.h"
#include "util/log.h"
#include "util/options.h"

namespace truth {

namespace {

// Cheap mistakes first: none of them needs a file to be read.
void CheckScoreOptions() {
  if (!optgiven_score)
    Die("--truth, --score_as and --scoreout go with --score");
  if (opt_score.empty()) Die("--score needs the file of a detector's calls");
  if (opt_truth.empty())
    Die("--score needs --truth, the --truthout table of the simulation");
  if (optgiven_score_as && opt_score_as != "kept" && opt_score_as != "flagged")
    Die("--score_as must be kept or flagged, not '%s'", opt_score_as.c_str());
  if (optgiven_scoreout && opt_scoreout.empty())
    Die("--scoreout needs a file name");
  if (optgiven_input || optgiven_output || optgiven_accout)
    Die("--score runs on its own: it takes no --input, --output or --accout");
}

FastaMeaning MeaningOf(const CallsFile &calls) {
  if (calls.shape != CallsShape::kFasta) {
    if (optgiven_score_as)
      Die("--score_as is for a FASTA of calls; %s is a %s", opt_score.c_str(),
          CallsShapeName(calls.shape));
    return FastaMeaning::kKept;  // not used for tables
  }
  if (!optgiven_score_as)
    Die("%s is a FASTA file: say with --score_as kept or --score_as flagged "
        "whether it holds the records the detector kept or those it flagged",
        opt_score.c_str());
  return opt_score_as == "kept" ? FastaMeaning::kKept : FastaMeaning::kFlagged;
}

void WriteText(FILE *f, const std::string &text) {
  WriteStdioFile(f, text.data(), int(text.size()));
}

}  // namespace

bool ScoreModeRequested() {
  return optgiven_score || optgiven_truth || optgiven_score_as ||
         optgiven_scoreout;
}

int RunScore(const ScoreListener &on_scores) {
  CheckScoreOptions();
  const CallsFile calls = ReadCalls(opt_score);
  const FastaMeaning meaning = MeaningOf(calls);
  // A table names records by label only: the truth's letters would go
  // unused.
  const std::vector<TruthRow> truth = ReadTruthTable(
      opt_truth, calls.shape == CallsShape::kFasta ? TruthLetters::kKeep
                                                   : TruthLetters::kSkip);
  const std::vector<ScoredRecord> scored =
      MatchCalls(truth, calls, meaning, opt_score);
  const std::vector<ScoreLine> lines = TallyScores(truth, scored);

  // Everything is known before anything is written, so a failure leaves no
  // half-written table behind.
  std::string text = "Scored " + std::to_string(scored.size()) +
                     " records of " + opt_score + " (" +
                     CallsShapeName(calls.shape);
  if (calls.shape == CallsShape::kFasta)
    text += std::string(", ") + (meaning == FastaMeaning::kKept
                                     ? "records kept"
                                     : "records flagged");
  text += ") against " + opt_truth;
  const std::string heading = text;
  text += "\n\n" + FormatScoreText(lines);
  if (!opt_scoreout.empty()) {
    FILE *f = CreateStdioFile(opt_scoreout);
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
