#include "app/prepare_options.h"

#include <cctype>
#include <string>
#include <vector>

#include "util/files.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

namespace {

// --variant_diffs: the most letters a variant may differ by.
constexpr unsigned kMostDiffs = 1000;
// No identity is above 100: an upper end past it keeps every fake.
constexpr double kAboveEveryIdentity = 101.0;

struct GivenOption {
  const char *Name;
  const bool &Given;
};

// The options that mean something only with --primers.
std::vector<GivenOption> PrimerSubOptions() {
  return {{"primer_maxdiffs", optgiven_primer_maxdiffs},
          {"trim_primers", optgiven_trim_primers},
          {"amplicon_minlen", optgiven_amplicon_minlen},
          {"amplicon_maxlen", optgiven_amplicon_maxlen}};
}

// How a message names a bound of the window: the option when given, else
// the pair's default, so a message never blames an option not given.
std::string WindowBoundName(const char *Option, bool Given,
                            const PrimerPair &Pair) {
  if (Given) return std::string("--") + Option;
  const std::string Whose = Pair.ForwardName.empty()
                                ? std::string("the default")
                                : Pair.Name + "'s default";
  return Whose + " --" + Option;
}

void DieEmptyWindow(const AmpliconSettings &S) {
  std::string MinName =
      WindowBoundName("amplicon_minlen", optgiven_amplicon_minlen, S.Pair);
  MinName[0] = char(toupper((unsigned char)MinName[0]));  // starts the line
  Die("%s %u is above %s %u (with --primers %s)", MinName.c_str(),
      S.Window.MinLen,
      WindowBoundName("amplicon_maxlen", optgiven_amplicon_maxlen, S.Pair).c_str(),
      S.Window.MaxLen, S.Pair.Name.c_str());
}

// The pair's text, the budget, the window; the other amplicon options need
// --primers.
AmpliconSettings AmpliconSettingsFromOptions() {
  AmpliconSettings S;
  if (!optgiven_primers) {
    for (const GivenOption &Option : PrimerSubOptions())
      if (Option.Given) Die("--%s needs --primers", Option.Name);
    return S;
  }
  S.Enabled = true;
  S.Pair = ParsePrimersOption(opt_primers);
  if (opt_primer_maxdiffs > kMaxPrimerDiffs)
    Die("--primer_maxdiffs %u is above %u: a primer that differs more from "
        "its site does not prime",
        opt_primer_maxdiffs, kMaxPrimerDiffs);
  S.MaxDiffs = opt_primer_maxdiffs;
  S.TrimPrimers = opt_trim_primers;
  S.Window.MinLen = optgiven_amplicon_minlen ? opt_amplicon_minlen : S.Pair.DefaultMinLen;
  S.Window.MaxLen = optgiven_amplicon_maxlen ? opt_amplicon_maxlen : S.Pair.DefaultMaxLen;
  if (S.Window.MinLen > S.Window.MaxLen) DieEmptyWindow(S);
  return S;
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

// --copies: the most copies a genome may carry (real genomes carry up to
// about 15; past this the integer ratios mean nothing).
constexpr unsigned kMostCopies = 100;

// --copies A-B (or A): copies per genome, 1 <= A <= B.
void ParseCopies(CopySettings &S) {
  const std::string &Text = opt_copies;
  const size_t Dash = Text.find('-');
  const bool Ok = Dash == std::string::npos
                      ? ParseWhole(Text, S.CopyLo) && ParseWhole(Text, S.CopyHi)
                      : ParseWhole(Text.substr(0, Dash), S.CopyLo) &&
                            ParseWhole(Text.substr(Dash + 1), S.CopyHi);
  if (!Ok || S.CopyLo < 1 || S.CopyLo > S.CopyHi || S.CopyHi > kMostCopies)
    Die("--copies must be A-B (or A) with 1 <= A <= B <= %u, not '%s'",
        kMostCopies, Text.c_str());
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

// --fake_models and --variants.
MadeSettings MadeSettingsFromOptions() {
  MadeSettings S;
  CheckShare("fake_models", opt_fake_models);
  CheckShare("variants", opt_variants);
  S.FakeShare = opt_fake_models;
  S.VariantShare = opt_variants;
  if ((optgiven_mivra_divlo || optgiven_mivra_divhi) && !optgiven_fake_models)
    Die("--mivra_divlo and --mivra_divhi go with --prepare only as the "
        "identity window of --fake_models");
  if (optgiven_variant_ratio && !optgiven_variants)
    Die("--variant_diffs and --variant_ratio need --variants");
  if (optgiven_variant_diffs && !optgiven_variants && !optgiven_copies)
    Die("--variant_diffs and --variant_ratio need --variants");
  ParseDiffs(S);
  if (optgiven_copies) {
    S.Copies.Given = true;
    ParseCopies(S.Copies);
    S.Copies.DiffLo = S.DiffLo;
    S.Copies.DiffHi = S.DiffHi;
  }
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

}  // namespace

// Every option is checked before the references are read, so a mistake
// costs no time on a large file.
PrepareSettings PrepareSettingsFromOptions() {
  if (opt_output.empty()) Die("--prepare needs --output");
  if (opt_trunclabels)
    Die("--trunclabels cannot be used with --prepare: the full label goes "
        "to --mapout");
  if (optgiven_sample && opt_sample == 0) Die("--sample must be at least 1");
  PrepareSettings S;
  S.ReferencesPath = opt_prepare;
  S.OutputPath = opt_output;
  S.MapPath = opt_mapout;
  S.MinLength = opt_minlen;
  S.MaxLength = opt_maxlen;
  S.Sample = optgiven_sample;
  S.SampleCount = opt_sample;
  S.RandSeed = opt_randseed;
  S.Quiet = opt_quiet;
  S.KeepIupac = opt_keep_iupac;
  S.Model = ParseAbModel(opt_abmodel);
  if (S.Model == AbModel::kFile && opt_abfile.empty())
    Die("--abmodel file needs --abfile");
  if (S.Model != AbModel::kFile && optgiven_abfile)
    Die("--abfile needs --abmodel file");
  if (optgiven_abparam && !AbModelHasParam(S.Model))
    Die("--abparam has no meaning with --abmodel %s", AbModelName(S.Model));
  S.Param = optgiven_abparam ? opt_abparam : DefaultAbParam(S.Model);
  if (AbModelHasParam(S.Model)) CheckAbParam(S.Model, S.Param);
  S.Amplicons = AmpliconSettingsFromOptions();
  S.Made = MadeSettingsFromOptions();
  S.ProfilePath = opt_abfile;
  if (S.Model == AbModel::kFile) S.Profile = ReadAbundanceTable(opt_abfile);
  // Found now rather than after a large reference file has been read.
  CheckCanCreate(opt_output);
  if (!opt_mapout.empty()) CheckCanCreate(opt_mapout);
  return S;
}

}  // namespace app
