// The HTML report of a simulation run (--report): the identity, segment and
// breakpoint distributions of the community's and the accepted chimeras,
// the rank-abundance curve, the summary and the options.
#pragma once

#include <string>

#include "report/run_stats.h"

namespace report {

// Percent width of the identity histogram's bins: 1 over a narrow range,
// wider as the range grows, so the figure keeps a readable number of bars.
unsigned IdentityBinWidth(double lowest_top);

// Nucleotides per bin of the breakpoint histogram.
constexpr unsigned kBreakpointBin = 100;

std::string SimulationReportHtml(const RunStats &stats);

}  // namespace report
