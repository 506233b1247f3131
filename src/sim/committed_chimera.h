// One plain record per committed candidate chimera: everything the run
// knew about it when it was numbered, labelled and sent on its way. Features
// that need what a run made (truth tables, reads, summaries) read these
// records instead of re-parsing labels or the log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/segment_ranges.h"
#include "sim/word_index.h"

// Where a committed candidate went.
enum class ChimeraDestination {
  kJoined,           // added to the community (and to --output at the end)
  kAccepted,         // inside the accept windows: written to --accout
  kDiscardedTop100,  // identical to one of its species: thrown away
};

const char *DestinationName(ChimeraDestination Destination);

struct CommittedChimera {
  uint64_t Serial = 0;  // attempt number over the whole run, from 0
  unsigned Iter = 0;
  unsigned Chix = 0;    // the number in its label (ch<Chix>)
  std::string Label;    // full label, "/N=" and "/top=" included
  std::string Seq;
  // The parents: record index and word position in the iteration's input,
  // and their labels there.
  WordInfo P1{0, 0, nullptr};
  WordInfo P2{0, 0, nullptr};
  std::string Label1;
  std::string Label2;
  unsigned WordCode = 0;
  std::string Word;  // the shared word's letters, as they stand in P1
  std::vector<Seg> Segs;           // merged, in chimera order
  std::vector<double> Identities;  // percent identity to each segment's species
  float Top = -1.0f;
  unsigned TopSpecies = 0;
  float ChAb = 0.0f;
  ChimeraDestination Destination = ChimeraDestination::kJoined;
};

// Hears of every committed candidate, in commit order. An empty sink costs
// nothing: the record is then never built.
using ChimeraSink = std::function<void(const CommittedChimera &)>;
