#include "prep/made_prepare.h"

#include <cmath>
#include <string>
#include <unordered_set>

#include "util/log.h"
#include "util/options.h"

namespace {

constexpr unsigned kMostDiffs = 1000;
// No identity is above 100: an upper end past it keeps every fake.
constexpr double kAboveEveryIdentity = 101.0;

std::string UpperCase(const std::string &Letters) {
  std::string Upper(Letters);
  for (char &c : Upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return Upper;
}

unsigned ShareOf(double Share, size_t Count) {
  return unsigned(std::floor(Share * double(Count) + 0.5));
}

bool ParseWhole(const std::string &Text, unsigned &Value) {
  if (Text.empty() || Text.size() > 4) return false;
  Value = 0;
  for (char c : Text) {
    if (c < '0' || c > '9') return false;
    Value = Value * 10 + unsigned(c - '0');
  }
  return true;
}

void ParseDiffs(MadeSettings &S) {
  const std::string &Text = opt_variant_diffs;
  const size_t Dash = Text.find('-');
  const bool Ok = Dash == std::string::npos
                      ? ParseWhole(Text, S.DiffLo) && ParseWhole(Text, S.DiffHi)
                      : ParseWhole(Text.substr(0, Dash), S.DiffLo) &&
                            ParseWhole(Text.substr(Dash + 1), S.DiffHi);
  if (!Ok || S.DiffLo < 1 || S.DiffLo > S.DiffHi || S.DiffHi > kMostDiffs)
    Die("--variant_diffs must be A-B (or A) with 1 <= A <= B <= %u, not '%s'",
        kMostDiffs, Text.c_str());
}

void CheckShare(const char *Name, double Share) {
  if (!(Share >= 0.0 && Share <= 1.0))
    Die("--%s must be from 0 to 1, not %g", Name, Share);
}

}  // namespace

MadeSettings CheckMadeOptions() {
  MadeSettings S;
  CheckShare("fake_models", opt_fake_models);
  CheckShare("variants", opt_variants);
  S.FakeShare = opt_fake_models;
  S.VariantShare = opt_variants;
  if ((optgiven_mivra_divlo || optgiven_mivra_divhi) && !optgiven_fake_models)
    Die("--mivra_divlo and --mivra_divhi go with --prepare only as the "
        "identity window of --fake_models");
  if ((optgiven_variant_diffs || optgiven_variant_ratio) && !optgiven_variants)
    Die("--variant_diffs and --variant_ratio need --variants");
  ParseDiffs(S);
  S.Ratio = opt_variant_ratio;
  if (!(S.Ratio > 0.0)) Die("--variant_ratio must be above 0, not %g", S.Ratio);
  S.Window.Given = optgiven_mivra_divlo || optgiven_mivra_divhi;
  S.Window.Lo = optgiven_mivra_divlo ? opt_mivra_divlo : 0.0;
  S.Window.Hi = optgiven_mivra_divhi ? opt_mivra_divhi : kAboveEveryIdentity;
  if (S.Window.Given && !(S.Window.Lo < S.Window.Hi))
    Die("--mivra_divlo %g --mivra_divhi %g: no fake model can lie in that "
        "identity window",
        S.Window.Lo, S.Window.Hi);
  return S;
}

std::vector<MadeSpecies> MakeMadeSpecies(const MadeSettings &Settings,
                                         const SeqDB &Refs,
                                         const std::vector<unsigned> &Kept,
                                         const std::vector<double> &Abs,
                                         const std::vector<std::string> &Names) {
  if (!Settings.Any()) return {};
  MadeFrom From;
  for (unsigned Ref : Kept)
    From.Seqs.emplace_back(Refs.GetSeq(Ref), Refs.GetSeqLength(Ref));
  From.Abundances = Abs;
  const unsigned Fakes = ShareOf(Settings.FakeShare, Kept.size());
  const unsigned Variants = ShareOf(Settings.VariantShare, Kept.size());
  std::vector<MadeSpecies> Made = MakeFakeModels(From, Fakes, Settings.Window);
  std::vector<MadeSpecies> Strains = MakeVariants(
      From, Names, Variants, Settings.DiffLo, Settings.DiffHi, Settings.Ratio);
  Made.insert(Made.end(), Strains.begin(), Strains.end());
  // A variant a few letters from its species could still be another
  // species' letters; such a set would hold one sequence twice.
  std::unordered_set<std::string> Seen;
  for (const std::string &Seq : From.Seqs) Seen.insert(UpperCase(Seq));
  for (const MadeSpecies &M : Made)
    if (!Seen.insert(UpperCase(M.Seq)).second)
      Die("%s (%s) has the letters of another species; another --randseed "
          "gives other variants",
          M.Name.c_str(), M.Made.c_str());
  Log("Prepare: %u fake models and %u variants made\n", Fakes, Variants);
  return Made;
}
