#include "truth/model_columns.h"

#include "io/output_stream.h"
#include "util/files.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "model_columns";

namespace truth {

const char *const kModelColumnsHeader = "\tmodel\tmodel_parents\tmodel_join";

bool CutModelColumns(std::string_view &header) {
  const std::string_view columns = kModelColumnsHeader;
  if (header.size() < columns.size() ||
      header.substr(header.size() - columns.size()) != columns)
    return false;
  header.remove_suffix(columns.size());
  return true;
}

void WriteTruthTableWithModels(const std::string &path,
                               const std::vector<TruthRow> &rows,
                               const std::vector<ModelColumns> &models) {
  asserta(models.size() == rows.size());
  FILE *f = io::CreateOutputFile(path);
  std::string line = TruthHeaderLine();
  line.insert(line.size() - 1, kModelColumnsHeader);
  WriteStdioFile(f, line.data(), int(line.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    line = FormatTruthRow(rows[i]);
    line.insert(line.size() - 1, "\t" + models[i].model + "\t" +
                                     models[i].parents + "\t" + models[i].join);
    WriteStdioFile(f, line.data(), int(line.size()));
  }
  io::CloseOutputFile(f);
}

}  // namespace truth
