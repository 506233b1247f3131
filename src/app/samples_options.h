// The options of a --samples run: their checks, the samples' names and
// depths, and the command line of each sample's own run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// Refuses values and combinations that cannot work, before anything is
// created (the options of the samples without --samples included).
void CheckSamplesOptions();

// --sample_names split at commas, or S1 .. SN.
std::vector<std::string> SampleNamesFromOptions();

// The reads of each sample: --depth for every one, the --sample_depths
// table, or none (an empty vector) without reads.
std::vector<unsigned> SampleDepthsFromOptions(
    const std::vector<std::string> &names);

// Where one sample's run reads and writes, inside its private folder.
struct SampleRunFiles {
  std::string species, output, accout, truth, derep, log, readtruth;
  std::string fastq;  // the folder of its FASTQ files (--fastqout)
};
SampleRunFiles SampleRunFilesIn(const std::string &folder);

// True when the combined files need that sample file from every run.
bool WantsSampleDerep();

// The arguments of one sample's run (the program name not included): its
// own files (its FASTQ files under its sample name), seed, reads and
// threads, then every simulation option given that the samples do not
// handle themselves, with its value as parsed.
std::vector<std::string> SampleRunArgs(const SampleRunFiles &files,
                                       const std::string &name, uint32_t seed,
                                       unsigned depth, unsigned threads);

}  // namespace app
