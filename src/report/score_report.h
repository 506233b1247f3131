// The HTML report of --score: sensitivity and precision by top-identity bin
// and by segment count, each bar with the counts behind it, and the whole
// score table.
#pragma once

#include <string>
#include <vector>

#include "score/score_table.h"

namespace report {

// `heading` is the line --score prints above its table.
std::string ScoreReportHtml(const std::vector<score::ScoreLine> &lines,
                            const std::string &heading);

}  // namespace report
