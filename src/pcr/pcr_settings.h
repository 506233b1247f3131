// What the cycle-by-cycle PCR is told: the tube, the cycles and the
// polymerase as plain values, filled once by the front door from its
// options. The defaults are the options' own.
#pragma once

#include <cstdint>
#include <string>

#include "util/option_defaults.h"

namespace pcr {

// The tube's cycles when --pcr_cycles is not given; the reads' own PCR
// errors take the same count, so that one run means one PCR.
constexpr unsigned kDefaultCycles = 30;

struct PcrSettings {
  // Template molecules in the tube, shared among the species by their
  // abundances.
  double templates = option_default::pcr_templates;
  unsigned cycles = kDefaultCycles;
  std::string polymerase = option_default::polymerase;
  // Chance that a template is copied in a cycle, before any bias and before
  // the plateau lowers it.
  double efficiency = option_default::pcr_efficiency;
  double elongation_seconds = option_default::pcr_elongation;
  // The reads that will be drawn from the tube: classes that cannot get
  // one at this depth are not kept one by one.
  uint64_t depth = 0;
};

}  // namespace pcr
