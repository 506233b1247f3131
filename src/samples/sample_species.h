// The species file a sample's own run reads: the reference community's
// records that the sample holds, in reference order, numbered from sp0,
// each with the abundance the plan gives it.
#pragma once

#include <string>
#include <vector>

class SeqDB;

namespace samples {

// The text of a label's first "ab=" field (after field 0), as written; ""
// when there is none.
std::string AbundanceField(const std::string &label);

// `label` with its first field made "sp<local>" and the text of its first
// "ab=" field made `abundance`; every other field kept byte for byte.
std::string RelabelSpecies(const std::string &label, unsigned local,
                           const std::string &abundance);

// Writes the species of `reference` that `sources` holds (see
// PlanSampleAbundances) to `path` in the 80-letter FASTA layout, species i
// taking the ab= text of species sources[i]. Returns the reference number of
// each record written, in order.
std::vector<unsigned> WriteSampleSpecies(const std::string &path,
                                         const SeqDB &reference,
                                         const std::vector<int> &sources);

}  // namespace samples
