/*
 * Checks the options that draw reads, for one run or a --samples run, dying on the first problem
 * in a fixed order. A run draws reads when --depth or --sample_depths is given. The messages name
 * whichever of those the run kind offers.
 */
#include "app/reads_options.h"

#include "app/sequencing_feature.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

namespace {

// --read_accepted needs reads (`reads`: the run draws some) and --accout.
void CheckReadAccepted(bool reads) {
  // Only checked when --read_accepted is set.
  if (!opt_read_accepted) return;
  if (!reads) Die("--read_accepted needs reads (--depth)");
  if (opt_accout.empty())
    Die("--read_accepted needs --accout: the accepted chimeras read are its "
        "records");
}

}  // namespace

void CheckReadsOptions(ReadsRun run) {
  const bool samples = (run == ReadsRun::kSamples);
  // --sample_depths counts as drawing reads as well, so every "needs reads" rule below covers it.
  const bool reads = optgiven_depth || optgiven_sample_depths;
  // What gives a run its reads, as the messages name it.
  const char *const reads_from =
      samples ? "--depth or --sample_depths" : "--depth";
  // --depth 0 would draw nothing, so it is refused rather than treated as absent.
  if (optgiven_depth && opt_depth == 0) Die("--depth must be at least 1");
  if (optgiven_depth && optgiven_sample_depths)
    Die("--depth and --sample_depths cannot be combined: give every sample "
        "the same reads or list each one's");
  if (optgiven_chimera_share &&
      !(opt_chimera_share >= 0.0 && opt_chimera_share < 1.0))
    Die("--chimera_share must be at least 0 and below 1, not %g",
        opt_chimera_share);
  if (optgiven_chimera_share && !reads)
    Die("--chimera_share needs %s", reads_from);
  if (!opt_derepout.empty() && !reads) Die("--derepout needs %s", reads_from);
  if (!opt_countout.empty() && !reads) Die("--countout needs %s", reads_from);
  if (reads && opt_output.empty())
    Die("--depth needs --output: the reads are drawn from its records");
  // Drawn reads must land somewhere: a FASTQ request satisfies this as well as the three files.
  if (reads && opt_derepout.empty() && opt_truthout.empty() &&
      opt_countout.empty() && !WantsFastq())
    Die("--depth needs %s to write the reads to",
        samples ? "--derepout, --truthout and/or --countout"
                : "--derepout and/or --truthout");
  CheckReadAccepted(reads);
}

}  // namespace app
