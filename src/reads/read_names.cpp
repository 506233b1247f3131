/*
 * Builds the file names, read ids and read comments of written reads in a sequencer's naming
 * pattern. Ids come from a read's index alone, so the same index always gets the same id, and a
 * missing profile falls back to fixed instrument and flow cell names.
 */
#include "reads/read_names.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>

namespace reads {

namespace {

// The instrument and flow cell of reads written without a profile.
constexpr const char *kDefaultInstrument = "M00001";
constexpr const char *kDefaultFlowcell = "000000000-MIVRA";

}  // namespace

std::string FastqPath(const std::string &dir, const std::string &sample,
                      int mate, unsigned number) {
  std::string path = dir;
  // A '/' is added only to a non-empty directory without one; an empty dir gives a bare file name.
  if (!path.empty() && path.back() != '/') path += '/';
  return path + sample + "_S" + std::to_string(number) + "_L001_R" +
         std::to_string(mate) + "_001.fastq.gz";
}

bool IsValidSampleName(const std::string &name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(isalnum((unsigned char)c) || c == '-' || c == '.')) return false;
  // All-dot names pass the character test but name a directory.
  return name != "." && name != "..";
}

std::string ReadId(const SeqProfile *profile, uint64_t index) {
  const uint64_t tiles_per_lane = uint64_t(kTilesPerSurface) * kSurfaces;
  const uint64_t tile_number = index / kClustersPerTile;
  const uint64_t lane = 1 + tile_number / tiles_per_lane;
  const uint64_t tile_in_lane = tile_number % tiles_per_lane;
  // Example: index 7,600,000 gives tile_number 19 of 38 per lane, so lane 1 and tile 2101. Cluster
  // 25,000 within that tile gives x 6000 and y 1001.
  const uint64_t tile = 1000 * (1 + tile_in_lane / kTilesPerSurface) + 100 +
                        1 + tile_in_lane % kTilesPerSurface;
  const uint64_t cluster = index % kClustersPerTile;
  char id[128];
  snprintf(id, sizeof id, "%s:1:%s:%" PRIu64 ":%" PRIu64 ":%" PRIu64
           ":%" PRIu64,
           profile ? profile->instrument : kDefaultInstrument,
           profile ? profile->flowcell : kDefaultFlowcell, lane, tile,
           kFirstCoordinate + cluster % kClustersPerRow,
           kFirstCoordinate + cluster / kClustersPerRow);
  return id;
}

std::string LongReadId(const LongReadProfile &profile, uint64_t index) {
  char id[128];
  if (profile.movie[0] != '\0')
    snprintf(id, sizeof id, "%s/%" PRIu64 "/ccs", profile.movie, index + 1);
  else
    snprintf(id, sizeof id, "00000000-0000-4000-8000-%012" PRIx64, index + 1);
  return id;
}

std::string ReadComment(int mate) {
  return std::to_string(mate) + ":N:0:1";
}

}  // namespace reads
