/*
 * Checks the tube options (--pcr_model cycles) and turns them into the pcr settings.
 * CheckPcrOptions first refuses any --pcr_model other than iterations or cycles. With iterations
 * it refuses the four cycle-engine options and stops there. With cycles it refuses every iteration
 * option, then checks the polymerase name and each numeric range in turn, dying on the first
 * failure. TubeCycles feeds both that check and PcrSettingsFromOptions, which copies values
 * without checking them, so CheckPcrOptions has to run first.
 */
#include "app/pcr_options.h"

#include <cmath>
#include <string>

#include "app/seq_profile_choice.h"
#include "pcr/polymerase.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

namespace {

// The highest --pcr_cycles the cycle engine accepts; CheckPcrOptions enforces it.
constexpr unsigned kMaxTubeCycles = 100;

// The iterations' own settings, meaningless in a tube.
void RefuseIterationOptions() {
  // Pairs an option's given flag with the name its message prints.
  struct Given {
    bool given;
    const char *name;
  };
  const Given iteration_options[] = {
      {optgiven_accout, "accout"},
      {optgiven_chimera_share, "chimera_share"},
      {optgiven_mivra_abfactor, "mivra_abfactor"},
      {optgiven_mivra_abnoisepct, "mivra_abnoisepct"},
      {optgiven_mivra_acc, "mivra_acc"},
      {optgiven_mivra_chab, "mivra_chab"},
      {optgiven_mivra_divhi, "mivra_divhi"},
      {optgiven_mivra_divlo, "mivra_divlo"},
      {optgiven_mivra_iters, "mivra_iters"},
      {optgiven_mivra_maxm, "mivra_maxm"},
      {optgiven_mivra_minm, "mivra_minm"},
      {optgiven_mivra_nperiter, "mivra_nperiter"},
      {optgiven_pcr_errors, "pcr_errors"},
      {optgiven_read_accepted, "read_accepted"},
  };
  // Dies on the first given option in the table's order, so that one is named even when several
  // are given.
  for (const Given &option : iteration_options)
    if (option.given)
      Die("--%s is a setting of --pcr_model iterations, not of --pcr_model "
          "cycles, where the tube makes the chimeras and the polymerase the "
          "errors",
          option.name);
}

}  // namespace

bool WantsCycleEngine() { return opt_pcr_model == "cycles"; }

void CheckPcrOptions() {
  // Checked before WantsCycleEngine is used, so a misspelt model dies here rather than silently
  // running the iterations.
  if (opt_pcr_model != "iterations" && opt_pcr_model != "cycles")
    Die("--pcr_model must be iterations or cycles, not '%s'",
        opt_pcr_model.c_str());
  if (!WantsCycleEngine()) {
    const char *cycle_options[] = {"pcr_efficiency", "pcr_elongation",
                                   "pcr_templates", "polymerase"};
    const bool given[] = {optgiven_pcr_efficiency, optgiven_pcr_elongation,
                          optgiven_pcr_templates, optgiven_polymerase};
    // The two arrays are parallel and the count 4 covers both, so adding an option means changing
    // all three.
    for (unsigned i = 0; i < 4; ++i)
      if (given[i]) Die("--%s needs --pcr_model cycles", cycle_options[i]);
    return;
  }
  RefuseIterationOptions();
  if (pcr::FindPolymerase(opt_polymerase) == nullptr)
    Die("--polymerase must be one of %s, not '%s'", pcr::PolymeraseNames(),
        opt_polymerase.c_str());
  // The negated range also rejects NaN, because every comparison with NaN is false.
  if (!(opt_pcr_efficiency > 0.0 && opt_pcr_efficiency <= 1.0))
    Die("--pcr_efficiency must be above 0 and at most 1, not %g",
        opt_pcr_efficiency);
  if (!(opt_pcr_elongation > 0.0 && std::isfinite(opt_pcr_elongation)))
    Die("--pcr_elongation must be a number of seconds above 0, not %g",
        opt_pcr_elongation);
  // Negated for the same reason: NaN fails both bounds and dies.
  if (!(opt_pcr_templates >= 1.0 && opt_pcr_templates <= 1e15))
    Die("--pcr_templates must be from 1 to 1e15 molecules, not %g",
        opt_pcr_templates);
  // TubeCycles also supplies the default when --pcr_cycles is absent, so the default is held to
  // the same range: 0 and 101 die, while 1 and 100 pass.
  if (TubeCycles() == 0 || TubeCycles() > kMaxTubeCycles)
    Die("--pcr_cycles must be from 1 to %u with --pcr_model cycles, not %u",
        kMaxTubeCycles, TubeCycles());
}

unsigned TubeCycles() {
  return optgiven_pcr_cycles ? opt_pcr_cycles : kDefaultPcrCycles;
}

pcr::PcrSettings PcrSettingsFromOptions() {
  pcr::PcrSettings settings;
  settings.templates = opt_pcr_templates;
  settings.cycles = TubeCycles();
  settings.polymerase = opt_polymerase;
  settings.efficiency = opt_pcr_efficiency;
  settings.elongation_seconds = opt_pcr_elongation;
  // 0 stands for a run without --depth.
  settings.depth = optgiven_depth ? opt_depth : 0;
  return settings;
}

}  // namespace app
