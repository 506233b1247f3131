/*
 * Sends a finished score to its three ends in order: the --scoreout TSV when a path is given, then
 * the listener, then the heading and aligned table on standard output and in the log.
 */
#include "score/score_output.h"

#include <cstdio>

#include "io/output_stream.h"
#include "util/files.h"
#include "util/log.h"

namespace score {

void WriteScore(const std::string &scoreout_path, const FinishedScore &score,
                const ScoreListener &on_scores) {
  const std::string text = score.heading + "\n\n" + score.table_text;
  if (!scoreout_path.empty()) {
    FILE *f = io::CreateOutputFile(scoreout_path);
    WriteStdioFile(f, score.tsv.data(), int(score.tsv.size()));
    io::CloseOutputFile(f);
  }
  if (on_scores) on_scores(score);
  fputs(text.c_str(), stdout);
  Log("%s", text.c_str());
  LogFinished();
}

}  // namespace score
