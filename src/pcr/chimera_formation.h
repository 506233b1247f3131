// How a chimera forms in the tube: a strand that stopped short (or switched
// within its extension) anneals by its 3' end to a template that holds the
// same word there, chosen by abundance, and is extended on it. The new
// sequence, its segments and its identities come from the core's own
// candidate scoring, so a chimera of chimeras has its segments in species
// coordinates as every chimera of the core has.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "align/align_workspace.h"
#include "pcr/switch_sites.h"
#include "pcr/tube.h"
#include "sim/candidate.h"
#include "sim/sim_params.h"

namespace pcr {

// A strand anneals to the stretch of another template that matches its own
// (16S genes of different taxa align with few gaps), not to any repeat of
// its last word elsewhere: the word must sit within this many letters of
// the strand's end. It keeps the chimeras as long as their parents, as
// amplicons are, where the core's word pairs may join any two places.
constexpr unsigned kHomologousShift = 30;

class ChimeraFormation {
 public:
  ChimeraFormation(const SeqDB &species, const SimParams &params,
                   TubeResult &tube);

  // The cycle's annealing: of the strands that stopped short last cycle a
  // share `anneal` finds a template, and every strand that switched does;
  // each such event is kept with chance `keep`.
  void FormChimeras(unsigned cycle, double anneal, double keep);

 private:
  // One kept event standing for `weight` tube molecules.
  void FormOne(unsigned cycle, double weight, const std::vector<double> &cumulative);
  bool PickTemplate(unsigned source, unsigned pos, SwitchSite &target);
  // A new class for a scored product, with its provenance and label.
  void AddChimera(unsigned cycle, double weight, const CandidatePlan &plan,
                  const ScoredCandidate &scored);

  const SeqDB &species_;
  const SimParams &params_;
  TubeResult &tube_;
  SwitchSites sites_;
  AlignWorkspace workspace_;
  std::unordered_map<std::string, unsigned> class_of_sequence_;
  // Products no one could tell from a species (a segment repeated in
  // another species, or identical to one): scored once, then known.
  std::unordered_set<std::string> refused_;
  unsigned next_chimera_ = 0;
  std::vector<double> site_cumulative_;
};

}  // namespace pcr
