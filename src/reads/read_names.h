// How a sequencer's software names a sample's files and reads, so that the
// pipelines that parse those names (sample from the file name, mates paired
// by read id) take the files as they are.
#pragma once

#include <cstdint>
#include <string>

#include "reads/long_read_profile.h"
#include "reads/seq_profile.h"

namespace reads {

// "<dir>/<sample>_S<number>_L001_R<mate>_001.fastq.gz" (mate 1 or 2): a
// sequencer numbers the samples of a run S1, S2, ... in sample-sheet order.
std::string FastqPath(const std::string &dir, const std::string &sample,
                      int mate, unsigned number = 1);

// Characters a sample name may hold: letters, digits, '-' and '.'. No '_':
// pipelines take the sample name as the file name up to its first '_'.
bool IsValidSampleName(const std::string &name);

// Clusters per tile before the next tile, and the tiles of a lane (two
// surfaces of 19 tiles, as on a MiSeq flow cell).
constexpr uint64_t kClustersPerTile = 400000;
constexpr unsigned kTilesPerSurface = 19;
constexpr unsigned kSurfaces = 2;
// Cluster x positions run over this many values before y moves on.
constexpr uint64_t kClustersPerRow = 20000;
constexpr unsigned kFirstCoordinate = 1000;

// The read id of read `index` (0-based):
// "<instrument>:1:<flowcell>:<lane>:<tile>:<x>:<y>", unique per index:
// tiles 1101..1119 then 2101..2119, each holding kClustersPerTile reads,
// then the next lane.
std::string ReadId(const SeqProfile *profile, uint64_t index);

// The id of long read `index` (0-based): "<movie>/<index + 1>/ccs" for a
// profile with a movie name, else a UUID-shaped id whose last 12 hex digits
// are index + 1.
std::string LongReadId(const LongReadProfile &profile, uint64_t index);

// The comment after the id: "<mate>:N:0:1" (not filtered, no control bits,
// sample number 1).
std::string ReadComment(int mate);

}  // namespace reads
