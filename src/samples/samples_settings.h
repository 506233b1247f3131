// Everything a --samples run is told: its community, its samples, the files
// it writes, and the options each sample's own run is given as they are.
// Built and checked once by the front door before anything is created.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "reads/seq_profile.h"
#include "sim/sim_params.h"
#include "truth/truth_table.h"
#include "util/option_defaults.h"

namespace samples {

struct SamplesSettings {
  SimParams params;                // the reference community's
  std::vector<std::string> names;  // one per sample, in sample order
  unsigned shared_pct = 0;
  unsigned permuted_pct = 0;
  uint32_t randseed = 0;
  // The reads of each sample: the table `depths_file` when `depths_given`,
  // else `depth` for every sample when `depth_given`, else none.
  bool depths_given = false;
  std::string depths_file;
  bool depth_given = false;
  unsigned depth = 0;
  unsigned threads = 0;         // as asked (--threads)
  bool one_thread_only = false;  // the aligner logs its matrices' growth
  bool quiet = false;
  // The combined files; empty: not written.
  std::string output, accout, truthout, derepout, countout, abundanceout;
  std::string fastqout;   // empty: no FASTQ files
  std::string readtruth;  // written only with fastqout
  bool paired = option_default::paired;  // R2 beside R1
  const reads::SeqProfile *profile = nullptr;  // null: error-free reads
  // The words of every simulation option given that the samples do not
  // handle themselves, passed on to each sample's run.
  std::vector<std::string> passed_options;
  // Writes the combined truth table from all its rows (the model columns
  // of --model_fold need every sample's); unset: the rows are written as
  // each sample's are combined.
  std::function<void(const std::string &path,
                     const std::vector<truth::TruthRow> &rows)>
      truth_writer;

  bool WantsFastq() const { return !fastqout.empty(); }
  bool WantsReadTruth() const { return WantsFastq() && !readtruth.empty(); }
  // True when the combined files need the derep file of every sample.
  bool WantsSampleDerep() const {
    return !derepout.empty() || !countout.empty();
  }
};

}  // namespace samples
