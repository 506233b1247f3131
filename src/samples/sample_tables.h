// The two tables a --samples run writes across its samples: the true read
// counts (--countout), sequences by samples, in the layout of vsearch's
// --otutabout, and the abundance each sample's run started from
// (--abundanceout). docs/samples.md shows both.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "samples/sample_plan.h"

class SeqDB;

namespace samples {

class CountTable {
 public:
  explicit CountTable(std::vector<std::string> sample_names);

  // `reads` reads of `sequence` (compared ignoring case) in sample
  // `sample`. A sequence's row is named by the first `name` it was added
  // under.
  void Add(unsigned sample, const std::string &name, const std::string &sequence,
           uint64_t reads);

  // "#OTU ID", a tab and the sample names tab-separated; then one line per
  // distinct sequence, in the order first added: its name and its reads in
  // each sample.
  std::string Text() const;

 private:
  struct Row {
    std::string name;
    std::vector<uint64_t> reads;
  };
  std::vector<std::string> samples_;
  std::vector<Row> rows_;
  std::unordered_map<std::string, size_t> row_of_sequence_;
};

// "species", "name" and the sample names, tab-separated; then per reference
// species sp<i>, the name= field of its label and, per sample, the ab= text
// its species file gave it, 0 where the sample does not hold it.
std::string AbundanceTableText(const SeqDB &reference,
                               const SampleSources &plan,
                               const std::vector<std::string> &sample_names);

}  // namespace samples
