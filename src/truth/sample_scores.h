// The score of each sample of a --samples truth. A detector run on the
// records of several samples may judge one sequence differently in each
// (DADA2's per-sample method, vsearch on ;sample= labels), so each sample
// is scored on the sequences it read, with the calls about it.
#pragma once

#include <string>
#include <vector>

#include "truth/calls.h"
#include "truth/match.h"
#include "truth/score_table.h"
#include "truth/truth_table.h"

namespace truth {

// One line per sample, scope "sample" and the sample's name as the bin, in
// the order the truth first names the samples; none when the truth has no
// sample column. A call speaks about its sequence in the sample its
// ";sample=" field names, else in the sample of the record its label
// names, else (found by letters alone) in every sample that read it. A
// sequence is a chimera or a species as in the pooled score (a species in
// any sample is a species); a sample's sequence that no call speaks about
// there takes the detector's verdict on it over all samples. Dies when a
// call names a sample the truth does not have, or one that did not read
// its sequence.
std::vector<ScoreLine> SampleScoreLines(const std::vector<TruthRow> &truth,
                                        const CallsFile &calls,
                                        const MatchResult &match,
                                        const MatchOptions &options,
                                        const std::string &calls_source);

}  // namespace truth
