// The end-of-run summary: a few aligned lines saying what the run made.
// The same lines go to standard error and into the HTML report.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "report/run_stats.h"

namespace report {

// (name, value) rows; a row with an empty name continues the one above.
using SummaryRows = std::vector<std::pair<std::string, std::string>>;
SummaryRows RunSummaryRows(const RunStats &stats);

// The rows as text: a heading line, then names padded to one width.
std::string FormatRunSummary(const RunStats &stats);

}  // namespace report
