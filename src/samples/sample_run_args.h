// One sample's own run: where it reads and writes inside the run's private
// folder, and its command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "samples/samples_settings.h"

namespace samples {

// Where one sample's run reads and writes, inside its private folder.
struct SampleRunFiles {
  std::string species, output, accout, truth, derep, log, readtruth;
  std::string fastq;  // the folder of its FASTQ files (--fastqout)
};
SampleRunFiles SampleRunFilesIn(const std::string &folder);

// The arguments of one sample's run (the program name not included): its
// own files (its FASTQ files under its sample name), seed, reads and
// threads, then the options `settings` passes on to every sample.
std::vector<std::string> SampleRunArgs(const SamplesSettings &settings,
                                       const SampleRunFiles &files,
                                       const std::string &name, uint32_t seed,
                                       unsigned depth, unsigned threads);

}  // namespace samples
