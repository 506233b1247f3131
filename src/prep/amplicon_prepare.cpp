/*
 * Cuts each reference to its amplicon, then turns the per-reference calls into map rows.
 * AmplifyReferences finds primer sites, lets ChooseProduct pick a product, stores the amplicon
 * when the call is kAmplified and tallies every call. MakeAmpliconMapRows must run after
 * duplicates and species are chosen, and narrows kAmplified to kDuplicate or kNotSampled.
 */
#include "prep/amplicon_prepare.h"

#include <string>

#include "util/log.h"
#include "util/progress.h"

namespace {

void LogSettings(const AmpliconSettings &S) {
  Log("Prepare: primers %s, up to %u substitutions per primer (none in the "
      "last %u bases), products of %u to %u letters, primers %s\n",
      DescribePrimerPair(S.Pair).c_str(), S.MaxDiffs, kThreePrimeExact,
      S.Window.MinLen, S.Window.MaxLen, S.TrimPrimers ? "trimmed" : "kept");
}

void LogCounts(const AmpliconCounts &Counts) {
  Log("Prepare: %u of %u references amplified (%u from the other strand); "
      "dropped: %s\n",
      Counts.Amplified(), Counts.References, Counts.OtherStrand,
      DroppedText(Counts).c_str());
  if (!Counts.Lengths.empty())
    Log("Prepare: amplicon lengths %s\n", LengthText(Counts.Lengths).c_str());
}

}  // namespace

void AmplifyReferences(const SeqDB &Refs, const std::string &RefsPath,
                       const AmpliconSettings &Settings,
                       AmplifiedReferences &Out) {
  LogSettings(Settings);
  const PrimerScan Scan = MakePrimerScan(Settings.Pair, Settings.MaxDiffs);
  const unsigned N = Refs.GetSeqCount();
  Out.Amplicons.Init(true);
  // Calls and AmpliconOfRef are sized to every reference, while Amplicons grows only with
  // amplified ones.
  Out.AmpliconOfRef.assign(N, kNoAmplicon);
  Out.Calls.resize(N);
  Out.Counts = AmpliconCounts();
  PrimerSites Sites;
  for (unsigned Ref = 0; Ref < N; ++Ref) {
    ProgressStep(Ref, N, "Cutting amplicons");
    const char *Seq = Refs.GetSeq(Ref);
    FindPrimerSites(Seq, Refs.GetSeqLength(Ref), Scan, Sites);
    const AmpliconCall Call = ChooseProduct(Sites, Scan, Settings.Window);
    Out.Calls[Ref] = Call;
    // Length stays 0 for a dropped reference, and Counts.Add records lengths only for kAmplified
    // calls.
    unsigned Length = 0;
    if (Call.Fate == AmpliconFate::kAmplified) {
      const std::string Amplicon =
          CutAmplicon(Seq, Call.Chosen, Scan, Settings.TrimPrimers);
      Length = unsigned(Amplicon.size());
      Out.AmpliconOfRef[Ref] =
          Out.Amplicons.AddSeq(Refs.GetLabel(Ref), Amplicon.data(), Length);
    }
    Out.Counts.Add(Call, Length);
  }
  LogCounts(Out.Counts);
  // The check comes after LogCounts, so the log keeps the counts that the fatal message sums up.
  if (Out.Counts.Amplified() == 0)
    Die("No reference in %s amplified with --primers %s: %s",
        RefsPath.c_str(), DescribePrimerPair(Settings.Pair).c_str(),
        DroppedText(Out.Counts).c_str());
}

std::vector<AmpliconMapRow> MakeAmpliconMapRows(
    const AmplifiedReferences &Amplified,
    const std::vector<unsigned> &FirstOfAmplicon,
    const std::vector<PreparedSpecies> &Species) {
  std::vector<unsigned> SpeciesOfAmplicon(Amplified.Amplicons.GetSeqCount(),
                                          kNoSpecies);
  // Only species with an empty Made field are entered, and their RefIndex is taken as an amplicon
  // index; made species are skipped.
  for (unsigned i = 0; i < Species.size(); ++i)
    if (Species[i].Made.empty()) SpeciesOfAmplicon[Species[i].RefIndex] = i;
  std::vector<AmpliconMapRow> Rows(Amplified.Calls.size());
  for (unsigned Ref = 0; Ref < Rows.size(); ++Ref) {
    const AmpliconCall &Call = Amplified.Calls[Ref];
    AmpliconMapRow &Row = Rows[Ref];
    Row.Fate = Call.Fate;
    // Chosen holds a product for these three fates: the one kept, or the shortest one found for
    // kTooShort and kTooLong.
    Row.HasProduct = Call.Fate == AmpliconFate::kAmplified ||
                     Call.Fate == AmpliconFate::kTooShort ||
                     Call.Fate == AmpliconFate::kTooLong;
    Row.P = Call.Chosen;
    const unsigned Amplicon = Amplified.AmpliconOfRef[Ref];
    if (Amplicon == kNoAmplicon) continue;
    Row.Length = Amplified.Amplicons.GetSeqLength(Amplicon);
    const unsigned First = FirstOfAmplicon[Amplicon];
    // A duplicate takes the species of the first amplicon with its letters. If FirstOfAmplicon[7]
    // is 3, row 7 gets amplicon 3's species and kDuplicate; a first amplicon with no species was
    // left out, so it becomes kNotSampled.
    Row.Species = SpeciesOfAmplicon[First];
    if (First != Amplicon)
      Row.Fate = AmpliconFate::kDuplicate;
    else if (Row.Species == kNoSpecies)
      Row.Fate = AmpliconFate::kNotSampled;
  }
  return Rows;
}
