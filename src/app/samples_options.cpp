#include "app/samples_options.h"

#include <set>

#include "app/command_options.h"
#include "app/run_features.h"
#include "app/sequencing_feature.h"
#include "reads/read_names.h"
#include "samples/sample_depths.h"
#include "util/files.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

namespace {

constexpr unsigned kWholePct = 100;
constexpr size_t kMaxSampleName = 64;

// Options a --samples run handles itself instead of passing to each
// sample's run: the files (each run writes its own in the private
// folder, its FASTQ files named by its sample), the seed, reads and
// threads (set per sample), and the options of the samples.
const std::set<std::string> &HandledBySamples() {
  static const std::set<std::string> names = {
      "input",        "output",     "accout",        "log",
      "logopts",      "truthout",   "depth",         "derepout",
      "randseed",     "threads",    "quiet",         "report",
      "samples",      "sample_names", "shared_pct",  "permuted_pct",
      "sample_depths", "countout",  "abundanceout", "fastqout",
      "sample_name",  "readtruth"};
  return names;
}

// Letters, digits, '_' and '-': a name that fits a FASTA label, the
// ";sample=" field and a file name, and has no '.' so that "<sample>.ch<n>"
// reads one way only.
bool IsSampleName(const std::string &name) {
  if (name.empty() || name.size() > kMaxSampleName) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

// The options of the samples refuse to go without --samples.
void RefuseWithoutSamples() {
  const bool given[] = {optgiven_sample_names, optgiven_shared_pct,
                        optgiven_permuted_pct, optgiven_sample_depths,
                        optgiven_countout, optgiven_abundanceout};
  const char *const names[] = {"sample_names",  "shared_pct", "permuted_pct",
                               "sample_depths", "countout",   "abundanceout"};
  for (size_t i = 0; i < sizeof given / sizeof given[0]; ++i)
    if (given[i]) Die("--%s needs --samples", names[i]);
}

void CheckReadsOptions() {
  const bool reads = optgiven_depth || optgiven_sample_depths;
  if (optgiven_depth && opt_depth == 0) Die("--depth must be at least 1");
  if (optgiven_depth && optgiven_sample_depths)
    Die("--depth and --sample_depths cannot be combined: give every sample "
        "the same reads or list each one's");
  if (optgiven_chimera_share &&
      !(opt_chimera_share >= 0.0 && opt_chimera_share < 1.0))
    Die("--chimera_share must be at least 0 and below 1, not %g",
        opt_chimera_share);
  if (optgiven_chimera_share && !reads)
    Die("--chimera_share needs --depth or --sample_depths");
  if (!opt_derepout.empty() && !reads)
    Die("--derepout needs --depth or --sample_depths");
  if (!opt_countout.empty() && !reads)
    Die("--countout needs --depth or --sample_depths");
  if (reads && opt_output.empty())
    Die("--depth needs --output: the reads are drawn from its records");
  if (reads && opt_derepout.empty() && opt_truthout.empty() &&
      opt_countout.empty() && !WantsFastq())
    Die("--depth needs --derepout, --truthout and/or --countout to write the "
        "reads to");
  CheckReadAccepted(reads);
}

}  // namespace

void CheckSamplesOptions() {
  if (!optgiven_samples) {
    RefuseWithoutSamples();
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
  const std::vector<std::string> names = SampleNamesFromOptions();
  CheckReadsOptions();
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
  if (!optgiven_sample_names) {
    for (unsigned k = 1; k <= opt_samples; ++k)
      names.push_back("S" + std::to_string(k));
    return names;
  }
  Split(opt_sample_names, names, ',');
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
    if (!seen.insert(name).second)
      Die("--sample_names: %s is given twice", name.c_str());
  }
  return names;
}

std::vector<unsigned> SampleDepthsFromOptions(
    const std::vector<std::string> &names) {
  if (optgiven_sample_depths)
    return samples::ReadSampleDepths(opt_sample_depths, names);
  if (optgiven_depth) return std::vector<unsigned>(names.size(), opt_depth);
  return {};
}

SampleRunFiles SampleRunFilesIn(const std::string &folder) {
  SampleRunFiles files;
  files.species = folder + "/species.fa";
  files.output = folder + "/output.fa";
  files.accout = folder + "/accout.fa";
  files.truth = folder + "/truth.tsv";
  files.derep = folder + "/derep.fa";
  files.log = folder + "/run.log";
  files.readtruth = folder + "/readtruth.tsv";
  files.fastq = folder + "/fastq";
  return files;
}

bool WantsSampleDerep() {
  return !opt_derepout.empty() || !opt_countout.empty();
}

std::vector<std::string> SampleRunArgs(const SampleRunFiles &files,
                                       const std::string &name, uint32_t seed,
                                       unsigned depth, unsigned threads) {
  std::vector<std::string> args = {
      "--input",   files.species,          "--randseed", std::to_string(seed),
      "--threads", std::to_string(threads), "--log",     files.log,
      "--quiet"};
  auto add = [&args](const char *option, const std::string &value) {
    args.push_back(option);
    args.push_back(value);
  };
  if (!opt_output.empty()) add("--output", files.output);
  if (!opt_accout.empty()) add("--accout", files.accout);
  // The read truth's keys are moved past the records of the samples
  // before, counted in each sample's truth.
  if (!opt_truthout.empty() || WantsReadTruth()) add("--truthout", files.truth);
  if (depth != 0) {
    add("--depth", std::to_string(depth));
    if (WantsSampleDerep()) add("--derepout", files.derep);
    if (WantsFastq()) {
      add("--fastqout", files.fastq);
      add("--sample_name", name);
      if (WantsReadTruth()) add("--readtruth", files.readtruth);
    }
  }
  for (const std::string &name : GivenOptionNames()) {
    if (HandledBySamples().count(name) != 0) continue;
    if (!OptionBelongsTo(name, Command::kSimulate)) continue;
    for (std::string &word : OptionWords(name)) args.push_back(std::move(word));
  }
  return args;
}

}  // namespace app
