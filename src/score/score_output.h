// The end both score commands share once everything is known: the
// --scoreout table, the listener (the --report page), the text on standard
// output and in the log. Nothing is written before it, so a failure leaves
// no half-written table behind.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "score/score_table.h"

namespace score {

// Hears the score lines and the heading line once the table is written.
using ScoreListener = std::function<void(const std::vector<ScoreLine> &lines,
                                         const std::string &heading)>;

struct FinishedScore {
  std::string heading;     // the line above the table
  std::string table_text;  // the table as printed
  std::string tsv;         // the table as --scoreout writes it
  std::vector<ScoreLine> lines;  // what the listener hears
};

// Writes `scoreout_path` (empty: none), tells the listener, prints the
// heading and table and logs them; then the run's finish line.
void WriteScore(const std::string &scoreout_path, const FinishedScore &score,
                const ScoreListener &on_scores);

}  // namespace score
