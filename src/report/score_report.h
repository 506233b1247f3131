// The HTML report of --score: sensitivity by top-identity bin, by skew bin
// (the detectors' thresholds marked) and by model where the scores have it,
// each with its interval; sensitivity and precision by segment count; the
// species read by origin and reads, the false positives marked; what a read
// pipeline lost; and the whole score table.
#pragma once

#include <string>
#include <vector>

#include "score/score_output.h"

namespace report {

std::string ScoreReportHtml(const score::FinishedScore &score);

}  // namespace report
