/*
 * Merges one sample's run outputs into the combined files, one sample at a time. AppendFasta
 * copies a FASTA file with its header labels renamed through SampleNames and counts species and
 * chimeras. AppendDerep does the same for dereplicated records, adds a ';sample=' field to each
 * header, and feeds each record's sequence and size into the CountTable. CombinedTruthRows shifts
 * truth row indexes by TruthOffsets and then advances them, so samples must be passed in order
 * with a single TruthOffsets object.
 */
#include "samples/combine_outputs.h"

#include <string_view>
#include <vector>

#include "io/line_reader.h"
#include "truth/truth_table.h"
#include "util/files.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "combine_outputs";

namespace samples {

namespace {

constexpr std::string_view kSizeField = ";size=";
constexpr const char *kSampleField = ";sample=";

void WriteText(FILE *out, const std::string &text) {
  WriteStdioFile(out, text.data(), int(text.size()));
}

// The reads of a dereplicated label "<label>;size=N", and the label.
uint64_t SplitSize(std::string_view header, std::string &label,
                   const std::string &path) {
  // Example: 'sp3;ab=0.5;size=12' splits into the label 'sp3;ab=0.5' and the size 12; rfind takes
  // the last ';size=', so only the trailing one counts as the size.
  const size_t at = header.rfind(kSizeField);
  if (at == std::string_view::npos)
    Die("%s: a dereplicated record without ;size=: %.60s", path.c_str(),
        std::string(header).c_str());
  label = std::string(header.substr(0, at));
  uint64_t size = 0;
  // Every byte after ';size=' must be a digit, so a record with any field after its size dies
  // here.
  for (char c : header.substr(at + kSizeField.size())) {
    if (c < '0' || c > '9')
      Die("%s: a dereplicated record with a bad size: %.60s", path.c_str(),
          std::string(header).c_str());
    size = size * 10 + uint64_t(c - '0');
  }
  return size;
}

}  // namespace

void AppendFasta(FILE *out, const std::string &path, const SampleNames &names,
                 SampleTally &tally) {
  io::LineReader lines = io::LineReader::OfFile(path);
  std::string_view line;
  std::string text;
  while (lines.Next(line)) {
    if (line.empty() || line[0] != '>') {
      // With a null `out`, the whole file is still read so the tally is counted; sequence lines
      // and other non-header lines are copied unchanged.
      if (out != nullptr) {
        text.assign(line);
        text += '\n';
        WriteText(out, text);
      }
      continue;
    }
    const std::string label(line.substr(1));
    const std::string renamed = names.Label(label);
    // The chimera test uses the label as the sample wrote it, before renaming adds the sample
    // prefix; the conditional picks which counter is incremented.
    ++(label.compare(0, 2, "ch") == 0 ? tally.chimeras : tally.species);
    if (out != nullptr) WriteText(out, ">" + renamed + "\n");
  }
}

void AppendDerep(FILE *out, const std::string &path, const SampleNames &names,
                 unsigned sample_index, CountTable *counts, SampleTally &tally) {
  io::LineReader lines = io::LineReader::OfFile(path);
  std::string_view line;
  std::string label, renamed, sequence;
  uint64_t size = 0;
  bool open = false;
  // Hands the record collected so far to the count table. `open` keeps the first header from
  // adding an empty record, and the call after the loop adds the last one.
  auto finish_record = [&]() {
    if (open && counts != nullptr)
      counts->Add(sample_index, CountName(renamed), sequence, size);
    sequence.clear();
  };
  while (lines.Next(line)) {
    if (!line.empty() && line[0] == '>') {
      finish_record();
      size = SplitSize(line.substr(1), label, path);
      renamed = names.Label(label);
      // Sizes are summed over every record whether or not `counts` is given.
      tally.reads += size;
      open = true;
      if (out != nullptr)
        WriteText(out, ">" + renamed + kSampleField + names.Sample() +
                           std::string(kSizeField) + std::to_string(size) + "\n");
      continue;
    }
    // A record's sequence lines are joined without newlines, so a wrapped record reaches the count
    // table as one sequence.
    sequence.append(line);
    if (out != nullptr) WriteText(out, std::string(line) + "\n");
  }
  finish_record();
}

std::vector<truth::TruthRow> CombinedTruthRows(const std::string &path,
                                               const SampleNames &names,
                                               TruthOffsets &offsets) {
  using truth::TruthRow;
  std::vector<TruthRow> rows = truth::ReadTruthTable(path);
  unsigned outputs = 0, accouts = 0;
  for (TruthRow &row : rows) {
    const bool in_output = row.file == "output";
    // Any file other than 'output' is shifted and counted as accout. Example: with offsets.output
    // at 10, an output row of index 3 becomes 13.
    row.index += in_output ? offsets.output : offsets.accout;
    ++(in_output ? outputs : accouts);
    row.segs = names.Segs(row.segs);
    for (std::string &parent : row.parents) parent = names.Species(parent);
    row.top = names.Species(row.top);
    for (truth::ParentIdentity &parent : row.parent_identity)
      parent.species = names.Species(parent.species);
    for (truth::ParentAbundance &parent : row.parent_abundance)
      parent.species = names.Species(parent.species);
    // The derep label gets the same renaming and ';sample=' field that AppendDerep writes, without
    // the size.
    if (row.derep) row.derep = names.Label(*row.derep) + kSampleField + names.Sample();
    row.label = names.Label(row.label);
    row.sample = names.Sample();
  }
  // Offsets advance by the number of rows seen. A sample with 4 output rows moves the next
  // sample's output indexes from 10 to 14.
  offsets.output += outputs;
  offsets.accout += accouts;
  return rows;
}

void AppendTruth(FILE *out, const std::string &path, const SampleNames &names,
                 TruthOffsets &offsets) {
  for (const truth::TruthRow &row : CombinedTruthRows(path, names, offsets))
    truth::WriteTruthRow(out, row, truth::TruthSamples::kColumn);
}

}  // namespace samples
