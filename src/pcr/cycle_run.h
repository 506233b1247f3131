// A simulation run with the cycle engine: the species loaded as the core
// loads them, the tube run cycle by cycle, and its classes written as the
// core's final community, so that every feature hooked into a run (truth
// table, reads, FASTQ, the report) takes it as it takes the core's.
#pragma once

#include "pcr/pcr_settings.h"
#include "sim/run.h"

namespace pcr {

// Runs the tube and hands the hooks what the core would: one record per
// chimera class in --output order (its iteration is the cycle it formed
// in), then the finishing steps on the final community.
void RunCycleSimulation(const SimParams &params, const PcrSettings &settings,
                        const RunHooks &hooks);

}  // namespace pcr
