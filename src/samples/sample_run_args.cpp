/*
 * Lays out each sample's private files and assembles the argument vector for its run.
 * SampleRunFilesIn names the files inside the folder, and SampleRunArgs points the run's options
 * at them.
 */
#include "samples/sample_run_args.h"

namespace samples {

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

std::vector<std::string> SampleRunArgs(const SamplesSettings &settings,
                                       const SampleRunFiles &files,
                                       const std::string &name, uint32_t seed,
                                       unsigned depth, unsigned threads) {
  // The sample's own input, seed, thread count and log come first and the passed-on options last.
  std::vector<std::string> args = {
      "--input",   files.species,          "--randseed", std::to_string(seed),
      "--threads", std::to_string(threads), "--log",     files.log,
      "--quiet"};
  auto add = [&args](const char *option, const std::string &value) {
    args.push_back(option);
    args.push_back(value);
  };
  // The output and accout files are requested only when the combined file was asked for.
  if (!settings.output.empty()) add("--output", files.output);
  if (!settings.accout.empty()) add("--accout", files.accout);
  // The read truth's keys are moved past the records of the samples
  // before, counted in each sample's truth.
  if (!settings.truthout.empty() || settings.WantsReadTruth())
    add("--truthout", files.truth);
  // A depth of 0 adds no --depth, and the derep, FASTQ and read-truth options are left off.
  // --readtruth goes only with --fastqout.
  if (depth != 0) {
    add("--depth", std::to_string(depth));
    if (settings.WantsSampleDerep()) add("--derepout", files.derep);
    if (settings.WantsFastq()) {
      add("--fastqout", files.fastq);
      add("--sample_name", name);
      if (settings.WantsReadTruth()) add("--readtruth", files.readtruth);
    }
  }
  // Options the user gave for every sample are appended unchanged after the sample's own.
  args.insert(args.end(), settings.passed_options.begin(),
              settings.passed_options.end());
  return args;
}

}  // namespace samples
