// The checks of the options that draw reads from the community (--depth,
// --sample_depths, --chimera_share, --derepout, --countout,
// --read_accepted): one set of rules for one run and for a --samples run,
// whose messages name the options that kind of run has.
#pragma once

namespace app {

enum class ReadsRun { kOneRun, kSamples };

// Refuses values and combinations that cannot work, before anything is
// created. A run of one sample has no --sample_depths or --countout: both
// need --samples, refused before this check.
void CheckReadsOptions(ReadsRun run);

}  // namespace app
