/*
 * Builds the two tab-separated tables of a multi-sample run. CountTable collects reads per
 * distinct sequence across samples through Add and prints them with Text. AbundanceTableText lists
 * each reference species with the ab= text it has in every sample's plan.
 */
#include "samples/sample_tables.h"

#include <utility>

#include "samples/sample_species.h"
#include "seq/seqdb.h"
#include "sim/segment_ranges.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "sample_tables";

namespace samples {

namespace {

constexpr const char *kCountHeader = "#OTU ID";
constexpr const char *kAbsentText = "0";

std::string UpperCase(const std::string &letters) {
  std::string upper(letters);
  for (char &c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return upper;
}

std::string HeaderLine(const std::string &first,
                       const std::vector<std::string> &samples) {
  std::string line = first;
  for (const std::string &sample : samples) line += "\t" + sample;
  return line + "\n";
}

}  // namespace

CountTable::CountTable(std::vector<std::string> sample_names)
    : samples_(std::move(sample_names)) {}

void CountTable::Add(unsigned sample, const std::string &name,
                     const std::string &sequence, uint64_t reads) {
  asserta(sample < samples_.size());
  // Sequences are matched upper-cased, so 'acgt' and 'ACGT' share one row. The first name to
  // arrive names the row, and later names are not kept.
  std::string key = UpperCase(sequence);
  auto found = row_of_sequence_.find(key);
  if (found == row_of_sequence_.end()) {
    found = row_of_sequence_.emplace(std::move(key), rows_.size()).first;
    // Rows keep first-seen order, and row_of_sequence_ holds each row's index into rows_.
    rows_.push_back({name, std::vector<uint64_t>(samples_.size(), 0)});
  }
  // Reads add up, so the same sequence met twice in one sample is summed in that sample's column.
  rows_[found->second].reads[sample] += reads;
}

std::string CountTable::Text() const {
  std::string text = HeaderLine(kCountHeader, samples_);
  for (const Row &row : rows_) {
    text += row.name;
    for (uint64_t reads : row.reads) text += "\t" + std::to_string(reads);
    text += '\n';
  }
  return text;
}

std::string AbundanceTableText(const SeqDB &reference,
                               const SampleSources &plan,
                               const std::vector<std::string> &sample_names) {
  asserta(plan.size() == sample_names.size());
  std::string text = HeaderLine("species\tname", sample_names);
  for (unsigned i = 0; i < reference.GetSeqCount(); ++i) {
    unsigned id = 0;
    std::string name;
    float ab = 0.0f;
    ParseSpeciesLabel(reference.GetLabel(i), id, name, ab);
    // A tab in a name would make a column of its own.
    for (char &c : name)
      if (c == '\t') c = ' ';
    text += FormatShortLabel(true, i) + "\t" + name;
    // There is one column per sample, in plan order, matching the header's sample names.
    for (const std::vector<int> &sources : plan) {
      const int source = sources.at(i);
      text += "\t";
      // An absent species shows '0'. A present one shows, as written, the ab= text of the species
      // whose abundance it took.
      text += source == kAbsent
                  ? kAbsentText
                  : AbundanceField(reference.GetLabel(unsigned(source)));
    }
    text += '\n';
  }
  return text;
}

}  // namespace samples
