#include "pcr/chimera_formation.h"

#include <cmath>
#include <cstring>

#include "label/labels.h"
#include "pcr/pcr_random.h"
#include "sim/candidate.h"
#include "util/log.h"

namespace pcr {

ChimeraFormation::ChimeraFormation(const SeqDB &species,
                                   const SimParams &params, TubeResult &tube)
    : species_(species), params_(params), tube_(tube), sites_(params.Words) {
  // Short strands anneal to the species' templates: the chimeras are a few
  // percent of the tube and each one a tiny part of that, so leaving them
  // out of the templates changes little and keeps the index to the species.
  // Their own short strands still anneal, which makes chimeras of chimeras.
  for (unsigned i = 0; i < species.GetSeqCount(); ++i) sites_.Add(tube.classes, i);
  for (unsigned i = 0; i < species.GetSeqCount(); ++i)
    class_of_sequence_.emplace(
        std::string(species.GetSeq(i), species.GetSeqLength(i)), i);
}

void ChimeraFormation::FormChimeras(unsigned cycle, double anneal,
                                    double keep) {
  std::vector<double> cumulative;
  cumulative.reserve(tube_.info.size());
  double total = 0;
  for (const MoleculeClass &molecule : tube_.info) {
    total += molecule.short_products * anneal + molecule.switched;
    cumulative.push_back(total);
  }
  tube_.totals.formation_events += total;
  if (!(total > 0.0)) return;
  const uint64_t kept = Poisson(total * keep);
  tube_.totals.kept_events += double(kept);
  for (uint64_t e = 0; e < kept; ++e) FormOne(cycle, 1.0 / keep, cumulative);
}

// The template under the short strand's 3' end: one of the places of its
// last word on the homologous stretch (kHomologousShift), drawn by the
// molecules there.
bool ChimeraFormation::PickTemplate(unsigned source, unsigned pos,
                                    SwitchSite &target) {
  const std::vector<SwitchSite> *sites = sites_.SitesOf(tube_.classes, source, pos);
  if (sites == nullptr) return false;
  site_cumulative_.clear();
  double total = 0;
  for (const SwitchSite &site : *sites) {
    const MoleculeClass &molecule = tube_.info[site.record];
    const unsigned shift = site.pos > pos ? site.pos - pos : pos - site.pos;
    if (shift <= kHomologousShift) total += molecule.molecules * molecule.weight;
    site_cumulative_.push_back(total);
  }
  if (!(total > 0.0)) return false;
  target = (*sites)[PickCumulative(site_cumulative_.data(),
                                   uint32_t(site_cumulative_.size()))];
  return true;
}

void ChimeraFormation::FormOne(unsigned cycle, double weight,
                               const std::vector<double> &cumulative) {
  const unsigned source =
      PickCumulative(cumulative.data(), uint32_t(cumulative.size()));
  const SeqDB &classes = tube_.classes;
  unsigned first = 0, last = 0;
  const double where = Uniform01();
  SwitchSite target{0, 0};
  const unsigned k = sites_.WordLength();
  bool made = sites_.WordRange(classes.GetSeqLength(source), first, last);
  const unsigned pos = first + unsigned(where * double(last - first + 1));
  made = made && PickTemplate(source, pos, target);
  // Back on a template of its own sequence: an ordinary copy.
  made = made && target.record != source;
  made = made && std::memcmp(classes.GetSeq(source) + pos,
                             classes.GetSeq(target.record) + target.pos, k) == 0;
  if (!made) {
    ++tube_.totals.dropped_events;
    return;
  }
  // The letters first, as the core's scoring joins them: a product met
  // before (or a species' own sequence) only adds molecules, unscored.
  const unsigned keep_from_source = pos + k / 2 + 1;
  const unsigned target_from = target.pos + k / 2 + 1;
  const unsigned target_length = classes.GetSeqLength(target.record);
  if (target_from >= target_length) {
    ++tube_.totals.dropped_events;
    return;
  }
  std::string letters(classes.GetSeq(source), keep_from_source);
  letters.append(classes.GetSeq(target.record) + target_from,
                 target_length - target_from);
  if (refused_.count(letters) != 0) {
    ++tube_.totals.dropped_events;
    return;
  }
  const auto met = class_of_sequence_.find(letters);
  if (met != class_of_sequence_.end()) {
    MoleculeClass &same = tube_.info[met->second];
    same.molecules += weight / same.weight;
    if (met->second < species_.GetSeqCount()) ++tube_.totals.dropped_events;
    return;
  }
  CandidatePlan plan;
  plan.WordLength = k;
  plan.P1 = WordInfo{source, pos, nullptr};
  plan.P2 = WordInfo{target.record, target.pos, nullptr};
  const ScoredCandidate scored =
      ScoreCandidate(plan, classes, species_, params_.Scores, workspace_);
  if (scored.IdentityFailed) ReportDeferredFatal(scored.IdentityFatal);
  // A chimera no one could tell from a species is that species.
  if (scored.RepeatedSegment || scored.Top >= 100.0f) {
    refused_.insert(letters);
    ++tube_.totals.dropped_events;
    return;
  }
  AddChimera(cycle, weight, plan, scored);
}

void ChimeraFormation::AddChimera(unsigned cycle, double weight,
                                  const CandidatePlan &plan,
                                  const ScoredCandidate &scored) {
  MoleculeClass chimera;
  chimera.molecules = 1;
  chimera.weight = weight;
  chimera.formed_cycle = cycle;
  chimera.source = plan.P1.SeqIndex;
  chimera.source_pos = plan.P1.Pos;
  chimera.target = plan.P2.SeqIndex;
  chimera.target_pos = plan.P2.Pos;
  chimera.segs = scored.Segs;
  chimera.identities = scored.Pct;
  chimera.top = scored.Top;
  chimera.top_species = scored.TopSpecies;
  chimera.segs_text = scored.SegsText;
  const std::string label =
      FormatChimeraLabel(next_chimera_++, 1.0f, scored.SegsText) +
      FormatChimeraLabelSuffix(unsigned(scored.Segs.size()), scored.TopSpecies,
                               scored.Top);
  const unsigned index = tube_.classes.AddSeq(label.c_str(), scored.Seq.data(),
                                              unsigned(scored.Seq.size()));
  class_of_sequence_.emplace(scored.Seq, index);
  tube_.info.push_back(std::move(chimera));
}

}  // namespace pcr
