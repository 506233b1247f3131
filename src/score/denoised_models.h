// The model (score/model_search.h) of each sequence a detector at the end
// of a read pipeline read: whether two of the pipeline's other sequences,
// more abundant by the fold, rebuild it. Abundances are the pipeline's own,
// the ";size=N" of its records (summed over records with the same
// letters), as the detector weighs them.
#pragma once

#include <string>
#include <vector>

#include "score/calls.h"
#include "score/denoised_match.h"
#include "score/model_search.h"

namespace score {

// One kind per sequence of `match`. Dies, naming the file, when a record
// of `denoised` has no ";size=N" (a sequence table keeps no counts here:
// its FASTA is asked for).
std::vector<ModelKind> DenoisedSequenceModels(const DenoisedMatch &match,
                                              const CallsFile &denoised,
                                              const ModelSettings &settings,
                                              const std::string &denoised_source);

}  // namespace score
