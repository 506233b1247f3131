/*
 * Runs the cycle engine from start to finish and turns its tube into the core's final community.
 * RunCycleSimulation seeds the generator, loads the species with their starting abundances, runs
 * and logs the tube, then BuildCommunity copies every class into a new SeqDB with abundances
 * alongside. The chimera classes follow the species, so class i at or above the species count is
 * chimera i minus that count. PublishChimeras and the finishing steps depend on that order and on
 * community, abundances and tube.info sharing one index.
 */
#include "pcr/cycle_run.h"

#include <cstdio>
#include <string>
#include <vector>

#include "io/output_stream.h"
#include "label/labels.h"
#include "pcr/tube.h"
#include "seq/seqdb.h"
#include "sim/community.h"
#include "sim/sim_params.h"
#include "util/log.h"
#include "util/random.h"

namespace pcr {

namespace {

// The community as the core writes it: the species under their own labels
// (relabelled with their abundance at the end, as every species amplified),
// then each chimera class labelled with its final molecules.
void BuildCommunity(const TubeResult &tube, unsigned species_count,
                    SeqDB &community, std::vector<float> &abundances) {
  community.Init(true);
  for (unsigned i = 0; i < tube.classes.GetSeqCount(); ++i) {
    const MoleculeClass &molecule = tube.info[i];
    // A class's molecules each stand for weight tube molecules: 3 molecules of weight 20 give 60.
    const float abundance = float(molecule.molecules * molecule.weight);
    std::string label = tube.classes.GetLabel(i);
    // A species keeps the label it was loaded with. A chimera's label is rebuilt because the one
    // set when it formed stated abundance 1.
    if (i >= species_count)
      label = FormatChimeraLabel(i - species_count, abundance,
                                 molecule.segs_text) +
              FormatChimeraLabelSuffix(unsigned(molecule.segs.size()),
                                       molecule.top_species, molecule.top);
    community.AddSeq(label.c_str(), tube.classes.GetSeq(i),
                     tube.classes.GetSeqLength(i));
    // Kept at the same index as community, since PublishChimeras reads abundances[i] by community
    // index.
    abundances.push_back(abundance);
  }
}

void PublishChimeras(const TubeResult &tube, const SeqDB &community,
                     const std::vector<float> &abundances,
                     unsigned species_count, unsigned word_length,
                     const ChimeraSink &sink) {
  // tube.info is read by the same index as community, so the two must hold the classes in the same
  // order.
  for (unsigned i = species_count; i < community.GetSeqCount(); ++i) {
    const MoleculeClass &molecule = tube.info[i];
    CommittedChimera record;
    // Serial and Chix are both the class's position among the chimeras, the number its "ch" label
    // carries.
    record.Serial = i - species_count;
    record.Iter = molecule.formed_cycle;
    record.Chix = i - species_count;
    record.Label = community.GetLabel(i);
    record.Seq.assign(community.GetSeq(i), community.GetSeqLength(i));
    record.P1 = WordInfo{molecule.source, molecule.source_pos, nullptr};
    record.P2 = WordInfo{molecule.target, molecule.target_pos, nullptr};
    // The parents are looked up in community by class index, so a parent that is itself a chimera
    // shows its final relabelled text.
    record.Label1 = community.GetLabel(molecule.source);
    record.Label2 = community.GetLabel(molecule.target);
    // The word_length letters of the source at the switch position, the word source and target
    // were matched on.
    record.Word.assign(community.GetSeq(molecule.source) + molecule.source_pos,
                       word_length);
    record.Segs = molecule.segs;
    record.Identities = molecule.identities;
    record.Top = molecule.top;
    record.TopSpecies = molecule.top_species;
    record.ChAb = abundances[i];
    record.Destination = ChimeraDestination::kJoined;
    sink(record);
  }
}

void LogTube(const TubeResult &tube, unsigned species_count) {
  const TubeTotals &totals = tube.totals;
  double chimeric = 0;
  // Weighted molecules of every class past the species.
  for (unsigned i = species_count; i < tube.info.size(); ++i)
    chimeric += tube.info[i].molecules * tube.info[i].weight;
  Log("PCR cycles: %.4g molecules at the end, %.4g%% of them chimeric\n",
      totals.molecules, 100.0 * chimeric / totals.molecules);
  Log("PCR cycles: %.4g strands annealed or switched to a template, %.0f "
      "drawn as events (%llu gave no new chimera), %u chimera classes kept; "
      "each kept class stands for the events like it not drawn\n",
      totals.formation_events, totals.kept_events,
      (unsigned long long)totals.dropped_events,
      unsigned(tube.info.size()) - species_count);
}

}  // namespace

void RunCycleSimulation(const SimParams &params, const PcrSettings &settings,
                        const RunHooks &hooks) {
  FILE *out =
      params.OutputPath.empty() ? nullptr : io::CreateOutputFile(params.OutputPath);
  // Seeding before anything draws keeps all draws in program order, so one seed gives one tube.
  SeedRandom(params.RandSeed);
  SeqDB species;
  LoadSpecies(params, species);
  std::vector<float> species_abundances;
  SetInitialAbundances(params.Abundance, species, species_abundances);
  const unsigned species_count = species.GetSeqCount();

  TubeResult tube;
  RunTube(species, species_abundances, settings, params, tube);
  LogTube(tube, species_count);

  SeqDB community;
  std::vector<float> abundances;
  BuildCommunity(tube, species_count, community, abundances);
  if (hooks.OnChimera)
    PublishChimeras(tube, community, abundances, species_count,
                    params.Words.WordLength, hooks.OnChimera);
  // Every species was amplified: each keeps its own abundance.
  const std::vector<bool> is_parent(species_count, true);
  WriteFinalOutput(out, community, abundances, is_parent);
  RunFinish finish;
  finish.End = RunEnd::kCompleted;
  finish.SpeciesCount = species_count;
  finish.FinalDB = &community;
  finish.FinalAbs = &abundances;
  finish.IsParent = &is_parent;
  // finish points at locals of this function, so each step must be done with them before it
  // returns.
  for (const FinishingStep &step : hooks.FinishingSteps) step(finish);
  io::CloseOutputFile(out);
}

}  // namespace pcr
