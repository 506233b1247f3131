#include "pcr/tube.h"

#include <cmath>
#include <cstdlib>

#include "label/labels.h"

#include "pcr/chimera_formation.h"
#include "pcr/pcr_random.h"
#include "util/log.h"
#include "util/progress.h"

namespace pcr {

double StopShortChance(const Polymerase &polymerase, unsigned length,
                       double seconds) {
  // The share of the elongation a strand needs: strands that start late or
  // pause often are those the time cuts off.
  const double unfinished =
      std::fmin(1.0, double(length) / (polymerase.extension_rate * seconds));
  return kFixedStopShort + (1.0 - kFixedStopShort) * unfinished;
}

double PrimerBias(const std::string &species_label) {
  const std::string diffs = GetPrimerDiffsFromLabel(species_label);
  if (diffs.empty()) return 1.0;
  const size_t comma = diffs.find(',');
  const unsigned count = unsigned(std::strtoul(diffs.c_str(), nullptr, 10) +
                                  (comma == std::string::npos
                                       ? 0
                                       : std::strtoul(diffs.c_str() + comma + 1,
                                                      nullptr, 10)));
  return std::pow(kPrimerDiffFactor, double(count));
}

double CycleEfficiency(double efficiency, double bias, double molecules) {
  const double value = efficiency * bias / (1.0 + molecules / kPlateauMolecules);
  return value < 1.0 ? value : 1.0;
}

namespace {

// Starting molecules: each species' share of the templates; the fraction
// of a molecule is one more molecule with that chance.
void StartSpecies(const SeqDB &species, const std::vector<float> &abundances,
                  const PcrSettings &settings, TubeResult &result) {
  double total = 0;
  for (float abundance : abundances) total += double(abundance);
  result.classes.Init(true);
  for (unsigned i = 0; i < species.GetSeqCount(); ++i) {
    result.classes.AddSeq(species.GetLabel(i), species.GetSeq(i),
                          species.GetSeqLength(i));
    MoleculeClass molecule;
    const double share = settings.templates * double(abundances[i]) / total;
    molecule.molecules = std::floor(share);
    if (Uniform01() < share - molecule.molecules) molecule.molecules += 1;
    molecule.originals = molecule.molecules;
    molecule.bias = PrimerBias(species.GetLabel(i));
    result.info.push_back(molecule);
  }
}

double TubeMolecules(const std::vector<MoleculeClass> &info) {
  double total = 0;
  for (const MoleculeClass &molecule : info)
    total += molecule.molecules * molecule.weight;
  return total;
}

// Drawn while few, expected when many (kBinomialBelow).
double Successes(double trials, double chance) {
  if (trials >= kBinomialBelow) return trials * chance;
  const double whole = std::floor(trials);
  double successes = double(Binomial(uint64_t(whole), chance));
  if (trials > whole && Uniform01() < (trials - whole) * chance)
    successes += 1;
  return successes;
}

// One cycle's copies: every class extends with its efficiency; of the
// extensions, a share stops short and is kept for the next cycle's
// annealing, the rest are new whole molecules.
void Duplicate(const Polymerase &polymerase, const PcrSettings &settings,
               double tube, TubeResult &result) {
  for (unsigned i = 0; i < result.info.size(); ++i) {
    MoleculeClass &molecule = result.info[i];
    const double efficiency = CycleEfficiency(settings.efficiency, 1.0, tube);
    const double on_originals = Successes(
        molecule.originals,
        CycleEfficiency(settings.efficiency, molecule.bias, tube));
    const double extensions =
        on_originals +
        Successes(molecule.molecules - molecule.originals, efficiency);
    const double stop_short = StopShortChance(
        polymerase, result.classes.GetSeqLength(i), settings.elongation_seconds);
    const double stopped = Successes(extensions, stop_short);
    molecule.molecules += extensions - stopped;
    molecule.short_products = stopped * molecule.weight;
    molecule.switched = extensions * molecule.weight *
                        polymerase.switch_per_base *
                        double(result.classes.GetSeqLength(i));
  }
}

}  // namespace

void RunTube(const SeqDB &species, const std::vector<float> &abundances,
             const PcrSettings &settings, const SimParams &params,
             TubeResult &result) {
  const Polymerase &polymerase = *FindPolymerase(settings.polymerase);
  StartSpecies(species, abundances, settings, result);
  ChimeraFormation formation(species, params, result);
  const uint64_t depth =
      settings.depth != 0 ? settings.depth : kDefaultKeepDepth;
  for (unsigned cycle = 1; cycle <= settings.cycles; ++cycle) {
    ProgressStep(cycle - 1, settings.cycles, "PCR cycles");
    const double tube = TubeMolecules(result.info);
    result.totals.efficiency_by_cycle.push_back(
        CycleEfficiency(settings.efficiency, 1.0, tube));
    // The products that stopped short last cycle anneal now; those that find
    // no template are lost (they lack the far primer site).
    const double anneal = tube / (tube + kPlateauMolecules);
    const double keep = std::fmin(1.0, kKeepMargin * double(depth) / tube);
    formation.FormChimeras(cycle, anneal, keep);
    Duplicate(polymerase, settings, tube, result);
  }
  result.totals.molecules = TubeMolecules(result.info);
}

}  // namespace pcr
