// The --read_stats page: one run's figures, or two runs side by side.
#pragma once

#include <string>
#include <vector>

#include "reads/run_figures.h"

namespace app {

std::string ReadStatsPage(const std::vector<const reads::RunFigures *> &runs,
                          const std::vector<std::string> &names);

}  // namespace app
