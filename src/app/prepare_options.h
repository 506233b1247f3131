// --prepare's options checked and made into the settings of the prep room,
// before any reference is read.
#pragma once

#include "prep/prepare.h"

namespace app {

// Dies on the first mistake, in a fixed order, so that the same message
// wins when several options are wrong; then reads the --abfile profile and
// checks that the outputs can be created.
PrepareSettings PrepareSettingsFromOptions();

}  // namespace app
