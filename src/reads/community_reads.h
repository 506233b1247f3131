// A sequencing run of a finished community: how many reads each record of
// --output gets, and the distinct sequences read with their counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reads/reads_derep.h"

class SeqDB;

namespace reads {

struct CommunityReads {
  std::vector<uint64_t> reads;  // per record, in --output order
  Dereplication derep;
};

// Draws `depth` reads over the records of `db` (the first `species_count`
// are species, the rest chimeras) in proportion to their simulated
// abundances, from the read generator of `randseed`, never the process
// generator. With `chimera_share`, the chimeras' weights are scaled so that
// they expect that share of the reads; when that cannot be done a warning
// says why and the abundances are used as they are. `labels` are the
// records' labels as written, which the dereplicated records take.
CommunityReads SequenceCommunity(const SeqDB &db,
                                 const std::vector<float> &abundances,
                                 const std::vector<std::string> &labels,
                                 unsigned species_count, uint64_t depth,
                                 std::optional<double> chimera_share,
                                 uint32_t randseed);

}  // namespace reads
