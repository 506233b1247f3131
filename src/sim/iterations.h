// The simulation iterations: each copies the community and adds
// --mivra_nperiter chimeras made at words shared by two of its members.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/committed_chimera.h"

class SeqDB;
class AlignWorkspace;

// How the simulation ended: after its last iteration, or early when the
// accept limit (--mivra_acc) was reached.
enum class RunEnd { kCompleted, kAcceptLimit };

// What the iterations carry from one to the next.
struct IterationRun {
  unsigned Chix = 0;       // number of the next chimera to join
  uint64_t Attempts = 0;   // attempts so far, the serial of the next one
  AlignWorkspace *WS = nullptr;
  const ChimeraSink *Sink = nullptr;  // may be null
};

struct IterationsResult {
  RunEnd End = RunEnd::kCompleted;
  bool ResultInWork = false;  // the last output pair is (WorkDB, WorkAbs)
};

// Runs --mivra_iters iterations over the two alternating pairs, starting
// with (SpeciesDB, SpeciesAbs) as input. Every committed candidate is handed
// to Sink when it is given and not empty.
IterationsResult RunIterations(SeqDB &SpeciesDB, std::vector<float> &SpeciesAbs,
                               SeqDB &WorkDB, std::vector<float> &WorkAbs,
                               const ChimeraSink *Sink = nullptr);

// One iteration: copies In to Out, then adds the chimeras. Returns early,
// mid-iteration, when the accept limit is reached.
RunEnd DoIter(unsigned Iter, float ChAbFactor, IterationRun &Run,
              const SeqDB &InDB, const std::vector<float> &InAbs, SeqDB &OutDB,
              std::vector<float> &OutAbs);
