// The options of a --samples run: their checks, the samples' names, and
// the settings the samples room runs on.
#pragma once

#include <string>
#include <vector>

#include "samples/samples_settings.h"

namespace app {

// Refuses values and combinations that cannot work, before anything is
// created (the options of the samples without --samples included).
void CheckSamplesOptions();

// --sample_names split at commas, or S1 .. SN.
std::vector<std::string> SampleNamesFromOptions();

// The settings of the --samples run the options ask for, once they are
// checked.
samples::SamplesSettings SamplesSettingsFromOptions();

}  // namespace app
