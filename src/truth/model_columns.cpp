/*
 * Writes a truth table with model columns added after all the others, and cuts those columns off a
 * header being read. Each writer builds one tab-led string of fields per row and hands it to
 * WriteWithColumns. That function takes the usual header and row text and inserts the header
 * suffix and each row's fields just before the line end, so every earlier column stays at its
 * position. CutModelColumns strips the within-sample suffix first, then the pooled one.
 */
#include "truth/model_columns.h"

#include "io/output_stream.h"
#include "util/files.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "model_columns";

namespace truth {

const char *const kModelColumnsHeader = "\tmodel\tmodel_parents\tmodel_join";
const char *const kSampleModelColumnsHeader =
    "\tsample_model\tsample_model_parents\tsample_model_join";

namespace {

// Leaves `header` untouched and returns false when it is shorter than `suffix` or ends in anything
// else.
bool CutSuffix(std::string_view &header, std::string_view suffix) {
  if (header.size() < suffix.size() ||
      header.substr(header.size() - suffix.size()) != suffix)
    return false;
  header.remove_suffix(suffix.size());
  return true;
}

std::string Fields(const ModelColumns &model) {
  return "\t" + model.model + "\t" + model.parents + "\t" + model.join;
}

// The rows with `extra` (a header suffix) and each row's fields inserted
// before the line end.
void WriteWithColumns(const std::string &path, const std::vector<TruthRow> &rows,
                      TruthSamples samples, const std::string &extra,
                      const std::vector<std::string> &fields) {
  asserta(fields.size() == rows.size());
  FILE *f = io::CreateOutputFile(path);
  std::string line = TruthHeaderLine(samples);
  // Inserting before the last character keeps the line end last; the header and every row take the
  // same route.
  line.insert(line.size() - 1, extra);
  WriteStdioFile(f, line.data(), int(line.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    line = FormatTruthRow(rows[i], samples);
    line.insert(line.size() - 1, fields[i]);
    WriteStdioFile(f, line.data(), int(line.size()));
  }
  io::CloseOutputFile(f);
}

}  // namespace

// Works on a copy and commits only when the pooled suffix is found. So a header ending in the
// three sample columns alone returns 0 and keeps them. With all six names at the end, both cuts
// succeed and the result is 3 * 2 = 6.
unsigned CutModelColumns(std::string_view &header) {
  std::string_view cut = header;
  const bool within_sample = CutSuffix(cut, kSampleModelColumnsHeader);
  if (!CutSuffix(cut, kModelColumnsHeader)) return 0;
  header = cut;
  return kModelColumnCount * (within_sample ? 2 : 1);
}

void WriteTruthTableWithModels(const std::string &path,
                               const std::vector<TruthRow> &rows,
                               const std::vector<ModelColumns> &models) {
  std::vector<std::string> fields;
  for (const ModelColumns &model : models) fields.push_back(Fields(model));
  WriteWithColumns(path, rows, TruthSamples::kNone, kModelColumnsHeader, fields);
}

void WriteSamplesTruthTableWithModels(
    const std::string &path, const std::vector<TruthRow> &rows,
    const std::vector<ModelColumns> &pooled,
    const std::vector<ModelColumns> &within_sample) {
  // The two model lists pair up by index; WriteWithColumns then checks the pair count against the
  // rows.
  asserta(pooled.size() == within_sample.size());
  std::vector<std::string> fields;
  for (size_t i = 0; i < pooled.size(); ++i)
    fields.push_back(Fields(pooled[i]) + Fields(within_sample[i]));
  WriteWithColumns(path, rows, TruthSamples::kColumn,
                   std::string(kModelColumnsHeader) + kSampleModelColumnsHeader,
                   fields);
}

}  // namespace truth
