/*
 * Turns a community's simulated abundances into a read count per record and the distinct sequences
 * read with their counts. SequenceCommunity checks that the abundances and labels line up with the
 * database. It builds the draw weights through ReadWeightsOf and samples `depth` reads from a
 * generator seeded from `randseed`. It then pairs each record's label, sequence and count for
 * Dereplicate.
 */
#include "reads/community_reads.h"

#include <string_view>

#include "reads/reads_random.h"
#include "reads/reads_sample.h"
#include "seq/seqdb.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "community_reads";

namespace reads {

namespace {

// The weights of the draw: the abundances, with the chimeras rescaled when a
// share is asked for and can be reached.
std::vector<double> ReadWeightsOf(const std::vector<float> &abundances,
                                  unsigned species_count,
                                  std::optional<double> chimera_share) {
  std::vector<double> weights(abundances.begin(), abundances.end());
  if (!chimera_share) return weights;
  std::vector<bool> is_chimera(abundances.size(), false);
  // Records from species_count on are the chimeras; with 5 records and species_count 3, indices 3
  // and 4 are marked.
  for (size_t i = species_count; i < abundances.size(); ++i)
    is_chimera[i] = true;
  ReadWeights scaled = ChimeraShareWeights(weights, is_chimera, *chimera_share);
  switch (scaled.outcome) {
    case ChimeraShareOutcome::kApplied:
      break;
    case ChimeraShareOutcome::kNoChimeraWeight:
      Warning("--chimera_share %g cannot apply: the community has no "
              "chimera; reads follow the simulated abundances",
              *chimera_share);
      break;
    case ChimeraShareOutcome::kNoSpeciesWeight:
      Warning("--chimera_share %g cannot apply: no species has an "
              "abundance; reads follow the simulated abundances",
              *chimera_share);
      break;
  }
  // Every outcome returns scaled.weights; the two that cannot apply also warn that the reads
  // follow the simulated abundances.
  return std::move(scaled.weights);
}

}  // namespace

CommunityReads SequenceCommunity(const SeqDB &db,
                                 const std::vector<float> &abundances,
                                 const std::vector<std::string> &labels,
                                 unsigned species_count, uint64_t depth,
                                 std::optional<double> chimera_share,
                                 uint32_t randseed) {
  const unsigned count = db.GetSeqCount();
  asserta(abundances.size() == count && labels.size() == count);
  asserta(species_count <= count);
  CommunityReads result;
  // DeriveReadSeed gives the reads a generator of their own, so the draw depends only on
  // `randseed`.
  ReadRandom random(DeriveReadSeed(randseed));
  result.reads = SampleReads(
      ReadWeightsOf(abundances, species_count, chimera_share), depth, random);
  std::vector<RecordReads> records(count);
  for (unsigned i = 0; i < count; ++i) {
    records[i].label = labels[i];
    // The view does not own the letters, so `db` must outlive `records` while Dereplicate reads
    // them.
    records[i].sequence = std::string_view(db.GetSeq(i), db.GetSeqLength(i));
    records[i].reads = result.reads[i];
  }
  result.derep = Dereplicate(records);
  return result;
}

}  // namespace reads
