// A small species database and a run around it (default parameters, no
// --accout, counters at zero), for tests of the label, provenance and
// candidate code.
#pragma once

#include <string>
#include <vector>

#include "seq/seqdb.h"
#include "sim/sim_params.h"
#include "sim/sim_state.h"

struct SpeciesFixture {
  SeqDB DB;
  SimParams Params;
  RunState Run;
  explicit SpeciesFixture(const std::vector<std::string> &Seqs) {
    DB.Init(true);
    for (size_t i = 0; i < Seqs.size(); ++i) {
      std::string Label = "sp" + std::to_string(i) + "/ab=1/name=S" +
                          std::to_string(i);
      DB.AddSeq(Label.c_str(), Seqs[i].data(), unsigned(Seqs[i].size()));
    }
    Run.Params = &Params;
    Run.Species = &DB;
    Run.IsParent.assign(DB.GetSeqCount(), false);
  }
  SpeciesFixture(const SpeciesFixture &) = delete;
  SpeciesFixture &operator=(const SpeciesFixture &) = delete;
};

// Deterministic letters for fixtures: a simple LCG over ACGT.
inline std::string RandomLetters(unsigned n, unsigned seed) {
  std::string s;
  unsigned x = seed * 2654435761u + 1u;
  for (unsigned i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s += "ACGT"[(x >> 16) & 3u];
  }
  return s;
}
