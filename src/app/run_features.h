// The simulation's own benchmark outputs: the truth table (--truthout) and a
// sequencing run of the finished community (--depth, --derepout,
// --chimera_share), hooked into the run driver.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sim/run.h"

namespace app {

// Refuses values and combinations of these options that cannot work, before
// the run creates any file.
void CheckRunFeatureOptions();

// Hears the reads each record read got, when --depth drew them: the --output
// records, then (--read_accepted) the accepted chimeras.
using ReadsListener = std::function<void(const std::vector<uint64_t> &reads)>;

// Adds the sink and the finishing step the options ask for; nothing when
// none of them is given, so that such a run is exactly the plain one.
void AddRunFeatures(RunHooks &hooks, ReadsListener on_reads = {});

}  // namespace app
