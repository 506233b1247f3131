/*
 * Gathers what a run made into one RunStats. Add is called for each committed chimera: it files
 * the chimera's facts by where it went, or counts it as a top-100 reject. Finish copies the other
 * reject counters and, when a final database exists, the whole community with the abundances the
 * run used. Stats() is complete once Finish has run. The free functions then derive shares and
 * counts from what was gathered.
 */
#include "report/run_stats.h"

#include "score/score_table.h"
#include "seq/seqdb.h"
#include "sim/run.h"

namespace report {

namespace {

// Copies one record's facts. Breakpoints are taken from the second segment on, one per later
// segment, so three segments give two breakpoints.
ChimeraFacts FactsOf(const CommittedChimera &record) {
  ChimeraFacts facts;
  facts.iteration = record.Iter;
  facts.segments = unsigned(record.Segs.size());
  // The truth table keeps the identity the accept window saw.
  facts.top = double(record.Top);
  facts.length = unsigned(record.Seq.size());
  for (size_t i = 1; i < record.Segs.size(); ++i)
    facts.breakpoints.push_back(record.Segs[i].ChPos);
  return facts;
}

}  // namespace

RunStatsCollector::RunStatsCollector(const RunSettings &settings) {
  stats_.settings = settings;
}

void RunStatsCollector::Add(const CommittedChimera &record) {
  // Overwritten on every record, so it ends as the last record's iteration; the summary's stop
  // text reads it.
  stats_.last_iteration = record.Iter;
  switch (record.Destination) {
    case ChimeraDestination::kJoined:
      stats_.joined.push_back(FactsOf(record));
      break;
    case ChimeraDestination::kAccepted:
      stats_.accepted.push_back(FactsOf(record));
      break;
    // Only the top-100 rejects are counted record by record; the other kinds come from the run's
    // counters in Finish.
    case ChimeraDestination::kDiscardedTop100:
      ++stats_.rejects.top100;
      break;
  }
}

void RunStatsCollector::Finish(const RunFinish &finish) {
  stats_.species = finish.SpeciesCount;
  stats_.end = finish.End;
  stats_.iterations_asked = stats_.settings.params.Iterations;
  RejectCounts &r = stats_.rejects;
  r.same_segment = finish.Counters.SameSegRejectCount;
  r.word_mismatch = finish.Counters.WordMismatchCount;
  r.second_parent = finish.Counters.SecondParentRejectCount;
  r.abundance = finish.Counters.AbundanceRejectCount;
  r.empty_segment = finish.Counters.EmptySegmentRejectCount;
  // With no final database the community stays empty, which the summary takes to mean the run
  // stopped at the accept limit.
  if (finish.FinalDB == nullptr) return;
  const unsigned count = finish.FinalDB->GetSeqCount();
  stats_.community.reserve(count);
  // Records at index SpeciesCount and beyond count as chimeras; FinalAbs is read at the same
  // indices as the database's sequences.
  for (unsigned i = 0; i < count; ++i) {
    // The abundance the run used, not the label's: a species never a parent
    // is labelled ab=1.0 but keeps its own. The truth table's sim_abundance
    // column holds the same float, so every figure can be checked there.
    stats_.community.push_back(
        {i >= finish.SpeciesCount, double((*finish.FinalAbs)[i])});
  }
}

double ChimeraAbundanceShare(const RunStats &stats) {
  double chimeras = 0.0, all = 0.0;
  for (const CommunityMember &member : stats.community) {
    all += member.abundance;
    if (member.chimera) chimeras += member.abundance;
  }
  // An empty community, or one whose abundances sum to zero, gives 0 and not a division by zero.
  return all > 0.0 ? chimeras / all : 0.0;
}

// The vector grows to the largest segment count seen, so chimeras of 2 and 3 segments give {0, 0,
// n2, n3}.
std::vector<uint64_t> CountBySegments(const std::vector<ChimeraFacts> &chimeras) {
  std::vector<uint64_t> counts;
  for (const ChimeraFacts &c : chimeras) {
    if (counts.size() <= c.segments) counts.resize(c.segments + 1, 0);
    ++counts[c.segments];
  }
  return counts;
}

std::vector<uint64_t> CountByIdentityBin(
    const std::vector<ChimeraFacts> &chimeras) {
  // One count per identity bin, zeros kept, so every bin appears even when no chimera falls in it.
  std::vector<uint64_t> counts(score::IdentityBins().size(), 0);
  for (const ChimeraFacts &c : chimeras) ++counts[score::IdentityBinIndex(c.top)];
  return counts;
}

}  // namespace report
