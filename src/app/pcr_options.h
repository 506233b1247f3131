// The cycle engine's options (--pcr_model cycles and its settings): checked
// once, and turned into the pcr room's settings.
#pragma once

#include "pcr/pcr_settings.h"

namespace app {

// --pcr_model cycles.
bool WantsCycleEngine();

// Dies on a value out of range, on a setting of the cycle engine with the
// iterations, and on an option of the iterations with the cycle engine.
void CheckPcrOptions();

// The cycles the tube runs: --pcr_cycles when given, else the reads' PCR
// default.
unsigned TubeCycles();

// The settings of the tube; the depth is --depth (0 without).
pcr::PcrSettings PcrSettingsFromOptions();

}  // namespace app
