// A --samples run: one reference community, N samples, each its own PCR
// simulated by its own run of this program (the simulation keeps its
// generator and log process-wide, so a process is the unit that runs
// side by side), their files combined in sample order.
#pragma once

#include "samples/samples_settings.h"

namespace samples {

// Returns the exit status; errors (a sample's included) end the process.
int RunSamplesSimulation(const SamplesSettings &settings);

}  // namespace samples
