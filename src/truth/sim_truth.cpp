/*
 * Turns what a simulation run committed into truth-table rows. Add files each committed chimera as
 * joined or accepted and drops top-100 discards. A joined chimera's letters are read later from
 * the final community; an accepted one's are kept at once. Rows then lays out the final
 * community's species, then the joined chimeras in the order Add saw them, then, optionally, the
 * accepted ones. So Add must have seen the joined chimeras in the order their records follow in
 * the final community before Rows is called.
 */
#include "truth/sim_truth.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "label/labels.h"
#include "seq/seqdb.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "sim_truth";

namespace truth {

namespace {

constexpr double kWholeIdentity = 100.0;
// Nine significant digits always give a float back exactly.
constexpr int kFloatDigits = 9;
constexpr float kPlainBelow = 1e9f;

std::string SpeciesName(unsigned species) {
  return FormatShortLabel(true, species);
}

// The top identity as the accept window saw it, not the label's one-decimal
// rounding: a chimera accepted below --mivra_divhi 97 at 96.96% must land
// in the 95-97 bin, not in 97-99.
double WindowTopIdentity(float top) { return double(top); }

// A species row describes the record as its own single parent: one segment over the whole length,
// top and parent identity 100, and an index equal to its species number.
TruthRow SpeciesRow(unsigned species, const std::string &label,
                    const std::string &input_label, const char *letters,
                    unsigned length) {
  TruthRow row;
  row.file = "output";
  row.index = species;
  row.kind = TruthKind::kSpecies;
  row.abundance = GetAbTextFromLabel(label);
  row.length = length;
  row.segments = 1;
  const std::string name = SpeciesName(species);
  row.segs = FormatSeg(species, 0, length - 1);
  row.parents = {name};
  row.top = name;
  row.top_identity = kWholeIdentity;
  row.parent_identity = {{name, kWholeIdentity}};
  row.sequence.assign(letters, length);
  row.label = label;
  // --output relabels species without their made= field: it is read
  // from the label the run read.
  row.made_from = GetMadeFromLabel(input_label);
  return row;
}

}  // namespace

// Tries 1 to 9 significant digits and stops at the first that reads back as the same float; nine
// is enough for any float. For example, 1000.0f already reads back from "1e+03" at one digit,
// which the step below rewrites.
std::string SimAbundanceText(float abundance) {
  char text[48];
  int digits = 1;
  for (;; ++digits) {
    snprintf(text, sizeof text, "%.*g", digits, double(abundance));
    if (digits == kFloatDigits || strtof(text, nullptr) == abundance) break;
  }
  // Whole numbers of up to nine digits written out: 1000, not 1e+03.
  if (abundance >= 1.0f && abundance < kPlainBelow) {
    // Counts the digits before the point. For 1000.0f, floor(3)+1 = 4 > 1, so it prints as "1000".
    // The bound below 1e9 keeps this count at nine or fewer.
    const int whole_digits = int(std::floor(std::log10(double(abundance)))) + 1;
    if (whole_digits > digits)
      snprintf(text, sizeof text, "%.*g", whole_digits, double(abundance));
  }
  return text;
}

void SimTruth::Add(const CommittedChimera &record) {
  if (record.Destination == ChimeraDestination::kDiscardedTop100) return;
  Chimera chimera;
  chimera.iteration = record.Iter;
  chimera.label = record.Label;
  chimera.segs = record.Segs;
  chimera.identities = record.Identities;
  chimera.top = record.Top;
  chimera.top_species = record.TopSpecies;
  chimera.abundance = record.ChAb;
  if (record.Destination == ChimeraDestination::kJoined) {
    // Its letters stay in the community, where the rows take them from.
    joined_.push_back(std::move(chimera));
  } else {
    chimera.sequence = record.Seq;
    accepted_.push_back(std::move(chimera));
  }
}

TruthRow SimTruth::ChimeraRow(const Chimera &chimera, const std::string &file,
                              unsigned index, float abundance,
                              const std::vector<float> *species_abundances) {
  // Segments and identities pair by position; the assert stops the run on an empty list or a
  // length mismatch.
  asserta(!chimera.segs.empty() &&
          chimera.identities.size() == chimera.segs.size());
  TruthRow row;
  row.file = file;
  row.index = index;
  row.kind = TruthKind::kChimera;
  row.iteration = chimera.iteration;
  row.abundance = GetAbTextFromLabel(chimera.label);
  row.length = unsigned(chimera.sequence.size());
  row.segments = unsigned(chimera.segs.size());
  row.segs = FormatSegs(chimera.segs);
  for (size_t i = 0; i < chimera.segs.size(); ++i) {
    const Seg &seg = chimera.segs[i];
    // Each segment after the first adds its chimera position as a breakpoint, so n segments give
    // n-1 breakpoints. Segments of species 3, 7 and 3 give two parents in first-seen order, each
    // with its first segment's identity, and two breakpoints.
    if (i > 0) row.breakpoints.push_back(seg.ChPos);
    const std::string name = SpeciesName(seg.SpecIndex);
    bool seen = false;
    for (const std::string &parent : row.parents) seen = seen || parent == name;
    if (seen) continue;
    // A species met again in a later segment was aligned to the same
    // chimera: the same identity.
    row.parents.push_back(name);
    row.parent_identity.push_back({name, chimera.identities[i]});
    // Parent abundances come from the final community by species index, rounded as the table
    // writes them; there are none when the pointer is null.
    if (species_abundances != nullptr)
      row.parent_abundance.push_back(
          {name, AbundanceAsWritten(species_abundances->at(seg.SpecIndex))});
  }
  if (species_abundances != nullptr)
    row.chimera_abundance = AbundanceAsWritten(abundance);
  row.top = SpeciesName(chimera.top_species);
  row.top_identity = WindowTopIdentity(chimera.top);
  row.sequence = chimera.sequence;
  row.label = chimera.label;
  return row;
}

std::vector<TruthRow> SimTruth::Rows(
    const RunFinish &finish, const std::vector<std::string> &output_labels,
    bool with_accout) const {
  std::vector<TruthRow> rows;
  if (!output_labels.empty()) {
    const SeqDB &db = *finish.FinalDB;
    const std::vector<float> &abundances = *finish.FinalAbs;
    const unsigned count = db.GetSeqCount();
    asserta(output_labels.size() == count && abundances.size() == count);
    // The final records are the species first, then one per joined chimera, in the order Add saw
    // them.
    asserta(count == finish.SpeciesCount + joined_.size());
    rows.reserve(count + (with_accout ? accepted_.size() : 0));
    for (unsigned i = 0; i < finish.SpeciesCount; ++i)
      rows.push_back(SpeciesRow(i, output_labels[i], db.GetLabel(i),
                                db.GetSeq(i), db.GetSeqLength(i)));
    for (unsigned i = finish.SpeciesCount; i < count; ++i) {
      Chimera chimera = joined_[i - finish.SpeciesCount];
      // Pairs each joined chimera with its record; the label check stops the run if the pairing is
      // out of order.
      asserta(chimera.label == output_labels[i]);
      chimera.sequence.assign(db.GetSeq(i), db.GetSeqLength(i));
      rows.push_back(ChimeraRow(chimera, "output", i, (*finish.FinalAbs)[i],
                                finish.FinalAbs));
    }
    for (unsigned i = 0; i < count; ++i)
      rows[i].sim_abundance = SimAbundanceText(abundances[i]);
  }
  // Accepted chimeras are indexed from 0 within accout and take their own abundance from when they
  // were made, but their parent abundances come from the final community.
  if (with_accout)
    for (size_t i = 0; i < accepted_.size(); ++i)
      rows.push_back(ChimeraRow(accepted_[i], "accout", unsigned(i),
                                accepted_[i].abundance, finish.FinalAbs));
  return rows;
}

}  // namespace truth
