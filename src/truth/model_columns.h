// The model columns a simulation adds to its truth table when asked
// (--model_fold): after every other column, so that a program reading
// columns by position finds the others where they were. The reader
// accepts a table with them and leaves them aside (--score searches the
// models again, at the fold it is given).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "truth/truth_table.h"

namespace truth {

// "\tmodel\tmodel_parents\tmodel_join".
extern const char *const kModelColumnsHeader;
constexpr unsigned kModelColumnCount = 3;

// Whether `header` ends with the model columns; if so they are cut off.
bool CutModelColumns(std::string_view &header);

// The three fields of a row's model.
struct ModelColumns {
  std::string model, parents, join;
};

// The table with the model columns, one entry of `models` per row.
void WriteTruthTableWithModels(const std::string &path,
                               const std::vector<TruthRow> &rows,
                               const std::vector<ModelColumns> &models);

}  // namespace truth
