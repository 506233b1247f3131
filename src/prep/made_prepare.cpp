/*
 * Builds all made species for --prepare in a fixed order: fake models, then variants, then
 * differing copies, each drawn from the kept references' letters and abundances. The counts of
 * fakes and variants are shares of the kept count. With copies, the references' own abundances are
 * scaled afterwards, and last every made sequence is checked against the references and against
 * each other.
 */
#include "prep/made_prepare.h"

#include <cmath>
#include <string>
#include <unordered_set>

#include "util/log.h"

namespace {

std::string UpperCase(const std::string &Letters) {
  std::string Upper(Letters);
  for (char &c : Upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return Upper;
}

unsigned ShareOf(double Share, size_t Count) {
  // Rounds half up: a share of 0.25 with 10 kept gives floor(2.5 + 0.5) = 3.
  return unsigned(std::floor(Share * double(Count) + 0.5));
}

}  // namespace

std::vector<MadeSpecies> MakeMadeSpecies(const MadeSettings &Settings,
                                         const SeqDB &Refs,
                                         const std::vector<unsigned> &Kept,
                                         std::vector<double> &Abs,
                                         const std::vector<std::string> &Names) {
  if (!Settings.Any()) return {};
  MadeFrom From;
  for (unsigned Ref : Kept)
    From.Seqs.emplace_back(Refs.GetSeq(Ref), Refs.GetSeqLength(Ref));
  // From.Abundances is copied before the scaling below, so fakes, variants and copies all draw
  // from the unscaled abundances.
  From.Abundances = Abs;
  const unsigned Fakes = ShareOf(Settings.FakeShare, Kept.size());
  const unsigned Variants = ShareOf(Settings.VariantShare, Kept.size());
  std::vector<MadeSpecies> Made = MakeFakeModels(From, Fakes, Settings.Window);
  std::vector<MadeSpecies> Strains = MakeVariants(
      From, Names, Variants, Settings.DiffLo, Settings.DiffHi, Settings.Ratio);
  Made.insert(Made.end(), Strains.begin(), Strains.end());
  if (Settings.Copies.Given) {
    std::vector<unsigned> OwnCopies;
    std::vector<MadeSpecies> Copies =
        MakeCopyVariants(From, Names, Settings.Copies, OwnCopies);
    // Each reference is multiplied by the copies its own sequence holds, so an OwnCopies of 3
    // triples it.
    for (size_t i = 0; i < Abs.size(); ++i) Abs[i] *= OwnCopies[i];
    Log("Prepare: %u differing 16S copies made (--copies %u-%u)\n",
        unsigned(Copies.size()), Settings.Copies.CopyLo, Settings.Copies.CopyHi);
    Made.insert(Made.end(), Copies.begin(), Copies.end());
  }
  // A variant a few letters from its species could still be another
  // species' letters; such a set would hold one sequence twice.
  std::unordered_set<std::string> Seen;
  // Seen starts with the references and takes each made species in order, so the first made
  // sequence that repeats an earlier one, ignoring case, is fatal.
  for (const std::string &Seq : From.Seqs) Seen.insert(UpperCase(Seq));
  for (const MadeSpecies &M : Made)
    if (!Seen.insert(UpperCase(M.Seq)).second)
      Die("%s (%s) has the letters of another species; another --randseed "
          "gives other variants",
          M.Name.c_str(), M.Made.c_str());
  Log("Prepare: %u fake models and %u variants made\n", Fakes, Variants);
  return Made;
}
