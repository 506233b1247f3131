/*
 * Turns a reference FASTA into a species file. RunPrepare seeds the random stream and reads the
 * references. It then works either on the references themselves or, with --primers, on the
 * amplicons cut from them. Both paths run the same chain: keep one record per distinct letter
 * string, sample, give each kept record an abundance, resolve ambiguity codes, make extra species,
 * scale all abundances together, and write. Kept, Abs, Iupac and the species names are parallel
 * vectors, so position k always means the k-th kept record. The steps run in a fixed order because
 * sampling and the rank order draw from one seeded stream, so reordering them changes the output
 * for a given --randseed.
 */
#include "prep/prepare.h"

#include <cstdio>
#include <string>
#include <vector>

#include "prep/iupac_codes.h"
#include "prep/prepared_files.h"
#include "prep/reference_names.h"
#include "prep/reference_set.h"
#include "seq/seqdb.h"
#include "util/files.h"
#include "util/log.h"
#include "util/random.h"

namespace {

// How the messages name the records made distinct and sampled: whole
// references, or the amplicons cut from them.
struct DistinctWording {
  bool Amplicons = false;
  // A reference to the settings' path. A DistinctWording must not outlive the PrepareSettings it
  // was built from; both callers build it as a temporary for a single call.
  const std::string &ReferencesPath;
};

// Called only when Dropped > 0. It sends one warning to the user and one log line.
void ReportDuplicates(const DistinctWording &W, unsigned Dropped, unsigned Distinct) {
  if (W.Amplicons) {
    Warning("%u duplicate amplicons dropped (same letters as the amplicon of "
            "an earlier reference in %s, case ignored)",
            Dropped, W.ReferencesPath.c_str());
    Log("Prepare: %u duplicate amplicons dropped, %u distinct\n", Dropped, Distinct);
    return;
  }
  Warning("%u duplicate sequences dropped from %s (same letters as an "
          "earlier record, case ignored)",
          Dropped, W.ReferencesPath.c_str());
  Log("Prepare: %u duplicate sequences dropped, %u distinct\n", Dropped, Distinct);
}

// The distinct records of DB (First: FirstWithSameLetters), sampled when
// asked; draws come first here.
std::vector<unsigned> DistinctAndSampled(const PrepareSettings &S,
                                         const SeqDB &DB,
                                         const std::vector<unsigned> &First,
                                         const DistinctWording &W) {
  const unsigned Count = DB.GetSeqCount();
  std::vector<unsigned> Kept;
  // First[i] == i marks record i as the first with its letters, and every later copy points back
  // to it. Example: First {0,1,0,3,1} keeps {0,1,3} and drops 2 records.
  for (unsigned i = 0; i < Count; ++i)
    if (First[i] == i) Kept.push_back(i);
  const unsigned Distinct = unsigned(Kept.size());
  if (Distinct < Count) ReportDuplicates(W, Count - Distinct, Distinct);
  const char *What = W.Amplicons ? "amplicons" : "sequences";
  if (S.Sample) {
    // A sample equal to the distinct count is accepted. A larger one stops the run before any file
    // is written.
    if (S.SampleCount > Distinct)
      Die("--sample %u is more than the %u distinct %s %s %s", S.SampleCount,
          Distinct, What, W.Amplicons ? "from" : "in", S.ReferencesPath.c_str());
    // Draws from the seeded stream and cuts Kept to SampleCount records. The resulting order of
    // Kept becomes the order in which species are numbered.
    SampleReferences(Kept, S.SampleCount);
    Log("Prepare: %u of %u distinct %s sampled (--randseed %u)\n", S.SampleCount,
        Distinct, What, S.RandSeed);
  }
  return Kept;
}

void LogReferencesRead(const std::string &Path, const SeqDB &Refs) {
  const unsigned ReadCount = Refs.GetSeqCount();
  // An empty set of references stops the run here, before any draw or output.
  if (ReadCount == 0) Die("No sequences in %s", Path.c_str());
  Log("Prepare: %u sequences read from %s\n", ReadCount, Path.c_str());
}

// Abundance of each kept reference, in their order, before scaling.
std::vector<double> ModelAbundances(const PrepareSettings &S, const SeqDB &Refs,
                                    const std::vector<unsigned> &Kept) {
  const unsigned n = unsigned(Kept.size());
  // Every entry starts at 1.0, which is already the uniform model's answer.
  std::vector<double> Abs(n, 1.0);
  if (S.Model == AbModel::kFile) {
    for (unsigned i = 0; i < n; ++i) {
      // Only kept records are looked up, so the profile needs an entry just for those. Any one
      // missing stops the run.
      const std::string Word = FirstLabelWord(Refs.GetLabel(Kept[i]));
      const auto Found = S.Profile.find(Word);
      if (Found == S.Profile.end())
        Die("--abfile %s has no abundance for '%s' (label %s)",
            S.ProfilePath.c_str(), Word.c_str(), Refs.GetLabel(Kept[i]));
      Abs[i] = Found->second;
    }
    Log("Prepare: abundance model file, %s\n", S.ProfilePath.c_str());
    return Abs;
  }
  if (S.Model == AbModel::kUniform) {
    Log("Prepare: abundance model uniform\n");
    return Abs;
  }
  // The rank order is drawn before the model's own draws (lognormal).
  const std::vector<unsigned> Order = RandomRankOrder(n);
  const std::vector<double> ByRank = RankAbundances(S.Model, S.Param, n);
  // Order maps each rank to a kept position. With n = 3, Order {2,0,1} and ByRank {10,5,1}, Abs
  // becomes {5,1,10}.
  for (unsigned r = 0; r < n; ++r) Abs[Order[r]] = ByRank[r];
  Log("Prepare: abundance model %s, %s %g\n", AbModelName(S.Model),
      AbParamName(S.Model), S.Param);
  return Abs;
}

// Resolves the ambiguity codes of the kept records in place unless asked
// to keep them, before any species is made of their letters. Returns the
// map's text per kept record, empty where nothing was resolved.
std::vector<std::string> ResolveKeptCodes(const PrepareSettings &S, SeqDB &DB,
                                          const std::vector<unsigned> &Kept) {
  std::vector<std::string> Texts(Kept.size());
  // Keeping the codes leaves DB untouched and returns one empty text per kept record.
  if (S.KeepIupac) return Texts;
  const std::vector<std::vector<ResolvedCode>> Done =
      ResolveIupacCodes(DB, Kept, S.RandSeed);
  unsigned Codes = 0;
  unsigned Records = 0;
  for (size_t k = 0; k < Kept.size(); ++k) {
    if (Done[k].empty()) continue;
    Texts[k] = FormatResolvedCodes(Done[k]);
    Codes += unsigned(Done[k].size());
    ++Records;
  }
  // Records counts the kept records that had at least one code replaced.
  if (Codes > 0)
    Log("Prepare: %u ambiguity codes in %u species resolved to one base "
        "each (--randseed %u)\n",
        Codes, Records, S.RandSeed);
  return Texts;
}

// The kept references, then the made species (none unless asked for),
// their abundances scaled together.
std::vector<PreparedSpecies> MakeSpecies(const SeqDB &Refs,
                                         const std::vector<unsigned> &Kept,
                                         std::vector<double> Abs,
                                         const std::vector<std::string> &Iupac,
                                         const std::vector<MadeSpecies> &Made) {
  // Abs arrives by copy because the made species' abundances are appended to it. Lengths is built
  // in the same order, kept records then made species, so ScaleAbundances sees index-matched
  // pairs.
  std::vector<unsigned> Lengths;
  for (unsigned Ref : Kept) Lengths.push_back(Refs.GetSeqLength(Ref));
  for (const MadeSpecies &M : Made) {
    Lengths.push_back(unsigned(M.Seq.size()));
    Abs.push_back(M.Abundance);
  }
  // Written.Texts follows that same order. Kept species i reads Texts[i], and made species m reads
  // Texts[Kept.size() + m].
  const WrittenAbundances Written = ScaleAbundances(Abs, Lengths);
  if (Written.Largest < kLargestAbundance)
    Log("Prepare: largest abundance %.6g instead of %g: abundance x length "
        "summed over the species stays within %.0f\n",
        Written.Largest, kLargestAbundance, kLetterWeightBudget);
  if (Written.RaisedCount > 0)
    Warning("%u abundances below %g (of %.6g for the largest) raised to %g",
            Written.RaisedCount, kSmallestAbundance, Written.Largest,
            kSmallestAbundance);
  // A species' position in this vector is its sp<i> number in every output.
  std::vector<PreparedSpecies> Species(Kept.size() + Made.size());
  for (unsigned i = 0; i < Kept.size(); ++i) {
    Species[i].RefIndex = Kept[i];
    Species[i].Name = SpeciesNameFromLabel(Refs.GetLabel(Kept[i]));
    Species[i].AbText = Written.Texts[i];
    Species[i].Iupac = Iupac[i];
  }
  for (size_t m = 0; m < Made.size(); ++m) {
    PreparedSpecies &S = Species[Kept.size() + m];
    // RefIndex kNoSpecies names no record. The writers test Made before they touch RefIndex.
    S.RefIndex = kNoSpecies;
    S.Name = Made[m].Name;
    S.AbText = Written.Texts[Kept.size() + m];
    S.Made = Made[m].Made;
    S.MadeSeq = Made[m].Seq;
  }
  return Species;
}

// With --primers the map has a row per reference read (AmpliconRows); Seqs
// holds the letters written.
void WriteOutputs(const PrepareSettings &S, const SeqDB &Refs, const SeqDB &Seqs,
                  const std::vector<PreparedSpecies> &Species,
                  const std::vector<AmpliconMapRow> *AmpliconRows) {
  // RefIndex indexes Seqs for the FASTA letters, while Refs supplies the map's labels. Without
  // --primers both are the references; with it, Seqs holds the amplicons.
  WritePreparedFasta(S.OutputPath, Seqs, Species);
  if (!S.MapPath.empty()) {
    // A non-null AmpliconRows selects the map with one row per reference read. Otherwise the map
    // has one row per species.
    if (AmpliconRows != nullptr)
      WriteAmpliconMap(S.MapPath, Refs, *AmpliconRows, Species);
    else
      WriteSpeciesMap(S.MapPath, Refs, Species);
  }
  Log("Prepare: %u species written to %s\n", unsigned(Species.size()),
      S.OutputPath.c_str());
  if (!S.MapPath.empty())
    Log("Prepare: species map written to %s\n", S.MapPath.c_str());
}

std::vector<std::string> SpeciesNames(const SeqDB &Refs,
                                      const std::vector<unsigned> &Kept) {
  std::vector<std::string> Names;
  // One name per kept record, in Kept order, derived from the label the same way MakeSpecies names
  // kept species.
  for (unsigned Ref : Kept) Names.push_back(SpeciesNameFromLabel(Refs.GetLabel(Ref)));
  return Names;
}

// The species whose primer sites differ carry their substitutions to the
// PCR, which amplifies them less.
static void NotePrimerDiffs(const AmplifiedReferences &Amplified,
                            const std::vector<unsigned> &Kept,
                            std::vector<PreparedSpecies> &Species) {
  // Inverts AmpliconOfRef, so entry a becomes the reference cut to amplicon a. Entries out of
  // range are skipped. If two references named the same amplicon, the later one would win.
  std::vector<unsigned> RefOfAmplicon(Amplified.Amplicons.GetSeqCount(), 0);
  for (unsigned Ref = 0; Ref < Amplified.AmpliconOfRef.size(); ++Ref)
    if (Amplified.AmpliconOfRef[Ref] < RefOfAmplicon.size())
      RefOfAmplicon[Amplified.AmpliconOfRef[Ref]] = Ref;
  for (unsigned i = 0; i < Kept.size(); ++i) {
    // Kept holds amplicon indices, so each one is mapped back to its reference to find that call's
    // chosen product. Species[i] for i below Kept.size() is the species of that kept amplicon.
    const Product &P = Amplified.Calls[RefOfAmplicon[Kept[i]]].Chosen;
    if (P.ForwardDiffs + P.ReverseDiffs == 0) continue;
    // Example: 2 forward and 0 reverse substitutions give "2,0". A product with none leaves the
    // field empty.
    Species[i].PrimerDiffs =
        std::to_string(P.ForwardDiffs) + "," + std::to_string(P.ReverseDiffs);
  }
}

// --primers: every reference is cut to its amplicon first, and the
// amplicons are what is made distinct, sampled and written.
void PrepareAmplicons(const PrepareSettings &Settings, const SeqDB &Refs) {
  AmplifiedReferences Amplified;
  AmplifyReferences(Refs, Settings.ReferencesPath, Settings.Amplicons,
                    Amplified);
  SeqDB &Amplicons = Amplified.Amplicons;
  // First is still needed after DistinctAndSampled, for the map rows and the duplicate count in
  // the summary.
  const std::vector<unsigned> First = FirstWithSameLetters(Amplicons);
  const std::vector<unsigned> Kept =
      DistinctAndSampled(Settings, Amplicons, First,
                         DistinctWording{true, Settings.ReferencesPath});
  // Abundances, codes and made species all come from the amplicon records, so a file profile is
  // looked up by the labels in Amplicons.
  std::vector<double> Abs = ModelAbundances(Settings, Amplicons, Kept);
  const std::vector<std::string> Iupac =
      ResolveKeptCodes(Settings, Amplicons, Kept);
  // Fake models and variants are made of the amplicons, as a detector reads
  // them.
  const std::vector<MadeSpecies> Made = MakeMadeSpecies(
      Settings.Made, Amplicons, Kept, Abs, SpeciesNames(Amplicons, Kept));
  std::vector<PreparedSpecies> Species =
      MakeSpecies(Amplicons, Kept, Abs, Iupac, Made);
  // Runs after MakeSpecies because it fills a field of the species built there. It runs before
  // writing because the written labels carry that field.
  NotePrimerDiffs(Amplified, Kept, Species);
  const std::vector<AmpliconMapRow> Rows =
      MakeAmpliconMapRows(Amplified, First, Species);
  WriteOutputs(Settings, Refs, Amplicons, Species, &Rows);
  // Quiet skips only the summary; the files are already written by this point.
  if (Settings.Quiet) return;
  AmpliconOutcome Outcome;
  // Counts every amplicon that is not the first with its letters, which equals the number dropped
  // as duplicates.
  for (unsigned a = 0; a < First.size(); ++a)
    if (First[a] != a) ++Outcome.Duplicates;
  Outcome.Species = unsigned(Species.size());
  Outcome.OutputName = Settings.OutputPath;
  fputs(FormatAmpliconSummary(DescribePrimerPair(Settings.Amplicons.Pair),
                              Settings.Amplicons.MaxDiffs,
                              Settings.Amplicons.TrimPrimers, Amplified.Counts,
                              Outcome)
            .c_str(),
        stderr);
  fflush(stderr);
}

}  // namespace

void RunPrepare(const PrepareSettings &Settings) {
  // Seeded before any draw, so the same settings and seed always give the same output.
  SeedRandom(Settings.RandSeed);
  SeqDB Refs;
  ReadReferences(Settings.ReferencesPath, Settings.MinLength,
                 Settings.MaxLength, Refs);
  LogReferencesRead(Settings.ReferencesPath, Refs);
  if (Settings.Amplicons.Enabled) {
    // The amplicon path does everything from here on, including the writing.
    PrepareAmplicons(Settings, Refs);
    return;
  }
  // Without --primers the written records are the references themselves, so Refs is both the label
  // source and the letter source.
  const std::vector<unsigned> Kept =
      DistinctAndSampled(Settings, Refs, FirstWithSameLetters(Refs),
                         DistinctWording{false, Settings.ReferencesPath});
  std::vector<double> Abs = ModelAbundances(Settings, Refs, Kept);
  const std::vector<std::string> Iupac = ResolveKeptCodes(Settings, Refs, Kept);
  const std::vector<MadeSpecies> Made = MakeMadeSpecies(
      Settings.Made, Refs, Kept, Abs, SpeciesNames(Refs, Kept));
  WriteOutputs(Settings, Refs, Refs, MakeSpecies(Refs, Kept, Abs, Iupac, Made),
               nullptr);
}
