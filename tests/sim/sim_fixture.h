// A small species database installed as the run's species, for tests of the
// label, provenance and candidate code.
#pragma once

#include <string>
#include <vector>

#include "seq/seqdb.h"
#include "sim/sim_state.h"
#include "util/options.h"

struct SpeciesFixture {
  SeqDB DB;
  explicit SpeciesFixture(const std::vector<std::string> &Seqs) {
    ResetSimState();
    DB.Init(true);
    for (size_t i = 0; i < Seqs.size(); ++i) {
      std::string Label = "sp" + std::to_string(i) + "/ab=1/name=S" +
                          std::to_string(i);
      DB.AddSeq(Label.c_str(), Seqs[i].data(), unsigned(Seqs[i].size()));
    }
    g_ptrSpeciesDB = &DB;
    g_SpeciesCount = DB.GetSeqCount();
    g_IsParent.assign(g_SpeciesCount, false);
  }
  ~SpeciesFixture() { g_ptrSpeciesDB = nullptr; }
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
