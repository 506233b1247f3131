/*
 * Checks the options of a --samples run and turns them into the settings the samples code runs on.
 * CheckSamplesOptions dies on the first bad value or combination, in a fixed order. It also runs
 * the reads and sequencing checks, and tests that every requested output file can be created
 * before any sample runs. SampleNamesFromOptions is called both by the check, which validates the
 * list, and by SamplesSettingsFromOptions, so both see the same names. SamplesSettingsFromOptions
 * copies the option globals and collects, into passed_options, the words of each given simulate
 * option that the samples code does not set itself.
 */
#include "app/samples_options.h"

#include <set>
#include <utility>

#include "align/mx.h"
#include "app/command_options.h"
#include "app/core_params.h"
#include "app/model_options.h"
#include "app/reads_options.h"
#include "app/sequencing_feature.h"
#include "reads/read_names.h"
#include "reads/seq_profile.h"
#include "util/files.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

namespace {

// Upper bound for --shared_pct and --permuted_pct; larger values die in CheckSamplesOptions.
constexpr unsigned kWholePct = 100;
// Longest name IsSampleName accepts; the refusal messages quote this number.
constexpr size_t kMaxSampleName = 64;

// Letters, digits, '_' and '-': a name that fits a FASTA label, the
// ";sample=" field and a file name, and has no '.' so that "<sample>.ch<n>"
// reads one way only.
bool IsSampleName(const std::string &name) {
  // Length is checked before the character scan: "S1" passes, "" and a 65-character name fail
  // here, and "S.1" fails at its '.'.
  if (name.empty() || name.size() > kMaxSampleName) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

}  // namespace

void CheckSamplesOptions() {
  // Without --samples, the samples-only options are refused through RefuseOptionsWithout, and none
  // of the checks below apply.
  if (!optgiven_samples) {
    RefuseOptionsWithout("samples");
    return;
  }
  if (opt_samples == 0) Die("--samples must be at least 1");
  if (opt_input.empty()) Die("Missing --input");
  if (opt_output.empty() && opt_accout.empty())
    Die("Must specify --output and/or --accout");
  if (opt_shared_pct > kWholePct)
    Die("--shared_pct must be at most %u, not %u", kWholePct, opt_shared_pct);
  if (opt_permuted_pct > kWholePct)
    Die("--permuted_pct must be at most %u, not %u", kWholePct,
        opt_permuted_pct);
  if (optgiven_mivra_expab)
    Die("--mivra_expab cannot go with --samples: it would replace the "
        "abundances each sample is given");
  if (optgiven_report)
    Die("--report is not made for a --samples run yet: run it on one sample");
  if (optgiven_model_fold) {
    // --model_fold needs --truthout; ModelSettingsFromOptions is called here before anything is
    // created, and its result is not kept.
    if (opt_truthout.empty())
      Die("--model_fold in a simulation needs --truthout (the model columns "
          "go there)");
    ModelSettingsFromOptions();
  }
  // Building the names here dies on a bad --sample_names list. The names then go to the sequencing
  // check along with whether any depth option was given.
  const std::vector<std::string> names = SampleNamesFromOptions();
  CheckReadsOptions(ReadsRun::kSamples);
  CheckSamplesSequencingOptions(names,
                                optgiven_depth || optgiven_sample_depths);
  // Found now rather than after every sample has run.
  for (const std::string *file : {&opt_output, &opt_accout, &opt_truthout,
                                  &opt_derepout, &opt_countout,
                                  &opt_abundanceout})
    if (!file->empty()) CheckCanCreate(*file);
}

std::vector<std::string> SampleNamesFromOptions() {
  std::vector<std::string> names;
  // Default names follow the count: --samples 3 gives S1, S2, S3.
  if (!optgiven_sample_names) {
    for (unsigned k = 1; k <= opt_samples; ++k)
      names.push_back("S" + std::to_string(k));
    return names;
  }
  Split(opt_sample_names, names, ',');
  // The count must match exactly: "A,B" with --samples 3 dies.
  if (names.size() != opt_samples)
    Die("--sample_names gives %u names for --samples %u",
        unsigned(names.size()), opt_samples);
  std::set<std::string> seen;
  for (const std::string &name : names) {
    // With --fastqout the name also names FASTQ files, which take no '_':
    // say the one rule both leave, not one of them.
    if (!opt_fastqout.empty() &&
        !(IsSampleName(name) && reads::IsValidSampleName(name)))
      Die("--sample_names: '%s' is not a sample name with --fastqout (1 to "
          "%u letters, digits or '-')",
          name.c_str(), unsigned(kMaxSampleName));
    if (!IsSampleName(name))
      Die("--sample_names: '%s' is not a sample name (1 to %u letters, "
          "digits, '_' or '-')",
          name.c_str(), unsigned(kMaxSampleName));
    // The set catches repeats: "A,B,A" dies when it reaches the second A.
    if (!seen.insert(name).second)
      Die("--sample_names: %s is given twice", name.c_str());
  }
  return names;
}

samples::SamplesSettings SamplesSettingsFromOptions() {
  samples::SamplesSettings settings;
  settings.params = SimParamsFromOptions();
  settings.names = SampleNamesFromOptions();
  settings.shared_pct = opt_shared_pct;
  settings.permuted_pct = opt_permuted_pct;
  settings.randseed = opt_randseed;
  settings.depths_given = optgiven_sample_depths;
  settings.depths_file = opt_sample_depths;
  settings.depth_given = optgiven_depth;
  settings.depth = opt_depth;
  settings.threads = opt_threads;
  settings.one_thread_only = MxGrowthLogged();
  settings.quiet = opt_quiet;
  settings.output = opt_output;
  settings.accout = opt_accout;
  settings.truthout = opt_truthout;
  settings.derepout = opt_derepout;
  settings.countout = opt_countout;
  settings.abundanceout = opt_abundanceout;
  settings.fastqout = opt_fastqout;
  settings.readtruth = opt_readtruth;
  settings.paired = opt_paired;
  settings.profile = reads::FindSeqProfile(opt_seq_profile);
  // truth_writer is set only with --model_fold; otherwise it keeps its default.
  if (optgiven_model_fold) settings.truth_writer = WriteSamplesTruth;
  // Each given option is forwarded as its words, unless the samples run sets it itself or it is
  // not an option of the simulate command.
  for (const std::string &name : GivenOptionNames()) {
    if (OptionSetBySamples(name)) continue;
    if (!OptionBelongsTo(name, Command::kSimulate)) continue;
    for (std::string &word : OptionWords(name))
      settings.passed_options.push_back(std::move(word));
  }
  return settings;
}

}  // namespace app
