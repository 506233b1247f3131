// What a simulation run made, gathered from its committed-chimera records,
// its reject counters and the final community: the figures behind the
// end-of-run summary and the HTML report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/committed_chimera.h"
#include "sim/run.h"
#include "sim/sim_params.h"

namespace report {

struct ChimeraFacts {
  unsigned iteration = 0;
  unsigned segments = 0;
  double top = 0.0;  // percent identity to the closest species
  unsigned length = 0;
  std::vector<unsigned> breakpoints;  // chimera position of each later segment
};

// One record of the final community, at the abundance the run used (the
// truth table's sim_abundance).
struct CommunityMember {
  bool chimera = false;
  double abundance = 0.0;
};

// Attempts that brought no chimera, by the reason the commit gave.
struct RejectCounts {
  uint64_t same_segment = 0;
  uint64_t top100 = 0;  // identical to one of its species
  uint64_t word_mismatch = 0;
  uint64_t second_parent = 0;
  uint64_t abundance = 0;
  uint64_t empty_segment = 0;
  uint64_t Total() const {
    return same_segment + top100 + word_mismatch + second_parent + abundance +
           empty_segment;
  }
};

// What the run was asked for, as the front door gave it: the summary and the
// page show it beside what the run made.
struct RunSettings {
  SimParams params;
  std::vector<std::string> command_line;  // word 0 the program name
};

struct RunStats {
  RunSettings settings;
  unsigned species = 0;
  RunEnd end = RunEnd::kCompleted;
  unsigned iterations_asked = 0;
  unsigned last_iteration = 0;  // of the last committed record
  std::vector<ChimeraFacts> joined;    // in the order they joined
  std::vector<ChimeraFacts> accepted;  // in --accout order
  RejectCounts rejects;
  // Empty when the run stopped at the accept limit: no community was made.
  std::vector<CommunityMember> community;
  // Reads per --output record, with --depth.
  std::optional<std::vector<uint64_t>> reads;
};

// Fed by the run's hooks while it goes; Stats() is complete once the
// finishing step has run.
class RunStatsCollector {
 public:
  explicit RunStatsCollector(const RunSettings &settings);
  void Add(const CommittedChimera &record);
  // The final community and the reject counters, at the end of the run.
  void Finish(const RunFinish &finish);
  void SetReads(const std::vector<uint64_t> &reads) { stats_.reads = reads; }
  const RunStats &Stats() const { return stats_; }

 private:
  RunStats stats_;
};

// The chimeras' share of the community's abundance, in [0, 1].
double ChimeraAbundanceShare(const RunStats &stats);
// Counts of `chimeras` by segment count, index = segment count.
std::vector<uint64_t> CountBySegments(const std::vector<ChimeraFacts> &chimeras);
// Counts of `chimeras` by the score table's identity bins.
std::vector<uint64_t> CountByIdentityBin(
    const std::vector<ChimeraFacts> &chimeras);

}  // namespace report
