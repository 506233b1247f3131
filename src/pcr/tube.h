// The tube, cycle by cycle: the molecule classes (the species, and the
// chimeras with their segments and the cycle they formed in), their copies,
// the products that stop short and anneal to another template in a later
// cycle, and the plateau.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pcr/pcr_settings.h"
#include "pcr/polymerase.h"
#include "seq/seqdb.h"
#include "sim/segment_ranges.h"
#include "sim/sim_params.h"

namespace pcr {

// Molecules a class must have before its copies are taken as their
// expected count rather than drawn: above it a binomial's spread is under
// about 1% of its mean (sqrt((1 - e) / (n e)) at e = 0.9), less than the
// reads' own sampling adds, while below it the early cycles' luck (one
// template copied or not) is what makes a rare species rarer still.
constexpr double kBinomialBelow = 1000.0;

// A class is kept one by one when it can get reads: each chimera formed in
// a cycle is kept with chance min(1, kKeepMargin x depth / molecules in the
// tube), its expected reads times this margin, and stands for 1 / that
// chance molecules when kept. The others are counted in aggregate.
constexpr double kKeepMargin = 4.0;

// Reads a run without --depth is kept for.
constexpr uint64_t kDefaultKeepDepth = 100000;

// Products that are not extended to their end in a cycle stop short: a
// part that stops whatever the time (the polymerase falling off), and a
// part that the time cuts off, the length over what the polymerase covers
// in the elongation. The fixed part is set so that six times the
// elongation (180 s against 30 s) gives 2.7 times fewer chimeric reads, as
// Meyerhans et al. (NAR 1990) measured for recombinants, on the 20-species
// V4 mock of docs/pcr.md with Taq at 30 cycles.
constexpr double kFixedStopShort = 0.02;

// Molecules the tube can copy a cycle once primers and dNTPs run short:
// efficiency falls as E / (1 + N / kPlateauMolecules), and a short product
// anneals to a template rather than being lost with chance N / (N +
// kPlateauMolecules), product strands re-annealing as the plateau nears
// (Kainz, BBA 2000). About 1.5 pmol of product in a 25 ul reaction.
constexpr double kPlateauMolecules = 2e11;

// Chance that an extension over `length` letters in `seconds` stops short.
double StopShortChance(const Polymerase &polymerase, unsigned length,
                       double seconds);

// A primer site's substitution lowers the efficiency of copying the
// genomic template by this factor; --prepare allows none in the last 3
// letters of the 3' end, so each is an inner one. Bru et al. (AEM 2008)
// measured from no effect to 1,000-fold under-counting for a single
// mismatch, the 3' end worst; 10-fold per inner one is our choice in that
// range. Over many cycles a species under-counts by about this factor per
// substitution: its products come from originals copied that much less.
constexpr double kPrimerDiffFactor = 0.1;

// The factor of a species label's primer_diffs= field (1 without one).
double PrimerBias(const std::string &species_label);

// Efficiency at `molecules` in the tube, for a template with `bias`.
double CycleEfficiency(double efficiency, double bias, double molecules);

// A molecule class.
struct MoleculeClass {
  double molecules = 0;  // simulated; whole numbers while few
  double weight = 1;     // tube molecules each simulated one stands for
  double short_products = 0;  // made this cycle, annealing in the next
  // Extensions of this cycle that went on on another template (tube
  // molecules, expected).
  double switched = 0;
  // A species' genomic templates, which still carry its own primer sites:
  // they are copied with `bias` on the efficiency, every product (which
  // carries the primers' letters) without.
  double originals = 0;
  double bias = 1;
  unsigned formed_cycle = 0;  // 0 for a species
  // A chimera's provenance, as the core's records have it.
  unsigned source = 0, source_pos = 0, target = 0, target_pos = 0;
  std::vector<Seg> segs;
  std::vector<double> identities;
  float top = 0.0f;
  unsigned top_species = 0;
  std::string segs_text;
};

// What the tube says about itself in aggregate.
struct TubeTotals {
  double molecules = 0;        // at the end
  double formation_events = 0; // chimeras formed in the tube (expected)
  double kept_events = 0;      // of those, kept as classes
  uint64_t dropped_events = 0; // kept events that made no new chimera
  std::vector<double> efficiency_by_cycle;  // unbiased, at each cycle
};

struct TubeResult {
  SeqDB classes;  // species first, then chimeras in formation order
  std::vector<MoleculeClass> info;
  TubeTotals totals;
};

// Runs the cycles on the species and their abundances (template shares).
// Draws from the run's generator.
void RunTube(const SeqDB &species, const std::vector<float> &abundances,
             const PcrSettings &settings, const SimParams &params,
             TubeResult &result);

}  // namespace pcr
