// The read ids of a sample's FASTQ files moved to its place among the
// samples of one run: each sample's own run numbers its reads from the
// first cluster, and the run of all samples gives each sample the tiles
// after the samples before it, so that files concatenated across samples
// never repeat an id.
#pragma once

#include <cstdint>
#include <string>

#include "reads/seq_profile.h"

namespace reads {

// Whole tiles `reads` reads fill (a tile part-used counts whole).
uint64_t TilesOfReads(uint64_t reads);

// Copies the gzip FASTQ file `from` to `to` (gzip, an output of the run),
// the n-th record's id (n from 0) made ReadId(profile, first_read + n) and
// its comment kept; the letters and qualities are copied as they are.
void CopyFastqMovingReadIds(const std::string &from, const std::string &to,
                            const SeqProfile *profile, uint64_t first_read,
                            bool background);

}  // namespace reads
