// The score after denoising, per sample of a --samples truth. Each sample's
// records read are scored through the denoised sequences that reached that
// sample, with the verdicts the calls gave them there: a pipeline that
// pools the samples (vsearch on relabelled reads) reaches every sample with
// each sequence and calls it once; DADA2's sequence tables say per sample
// which sequences were made and which kept.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "score/calls.h"
#include "score/denoised_match.h"
#include "score/denoised_tally.h"
#include "truth/truth_table.h"

namespace score {

// Sets match.samples to the truth's and match.in_samples to where each
// denoised sequence went (nothing for the truth of one sample): a record of
// the denoised file reaches the sample its ";sample=" field (or table row)
// names, or every sample; a call naming a sample calls its sequence there
// (a FASTA or sequence table: present means kept, unless flagged), a call
// naming none calls it in every sample. A FASTA that lists each sequence
// once speaks for every sample (ListSpeaksPerSample). Dies when a record
// or call names a sample the truth has not.
void PlaceInSamples(const std::vector<truth::TruthRow> &truth,
                    const CallsFile &denoised, const CallsFile &calls,
                    const DenoisedMatchOptions &options,
                    const std::string &denoised_source,
                    const std::string &calls_source, DenoisedMatch &match);

// One line per sample (scope "sample", the sample's name as the bin): the
// distinct sequences the sample read, each a chimera unless some species of
// any sample has its letters; one is lost when no denoised sequence matched
// to it reached the sample, else scored with the verdict in that sample of
// the nearest such sequence (equally near ones: the strongest). Inexact
// and spurious sequences are counted on the pooled lines only. None for
// the truth of one sample.
std::vector<DenoisedLine> TallyDenoisedSamples(const std::vector<truth::TruthRow> &truth,
                                               const DenoisedMatch &match);

}  // namespace score
