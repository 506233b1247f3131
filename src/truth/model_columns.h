// The model columns a simulation adds to its truth table when asked
// (--model_fold): after every other column, so that a program reading
// columns by position finds the others where they were. A --samples run's
// table has three more after them: the model within the row's own sample.
// The reader accepts a table with them and leaves them aside (--score
// searches the models again, at the fold it is given).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "truth/truth_table.h"

namespace truth {

// "\tmodel\tmodel_parents\tmodel_join".
extern const char *const kModelColumnsHeader;
// "\tsample_model\tsample_model_parents\tsample_model_join".
extern const char *const kSampleModelColumnsHeader;
constexpr unsigned kModelColumnCount = 3;

// How many model columns `header` ends with (0, 3, or 6 with the sample
// ones); they are cut off.
unsigned CutModelColumns(std::string_view &header);

// The three fields of a row's model.
struct ModelColumns {
  std::string model, parents, join;
};

// The table with the model columns, one entry of `models` per row.
void WriteTruthTableWithModels(const std::string &path,
                               const std::vector<TruthRow> &rows,
                               const std::vector<ModelColumns> &models);

// A --samples run's table (its sample column) with the model over all
// samples and the model within each row's sample, one entry of each per
// row.
void WriteSamplesTruthTableWithModels(
    const std::string &path, const std::vector<TruthRow> &rows,
    const std::vector<ModelColumns> &pooled,
    const std::vector<ModelColumns> &within_sample);

}  // namespace truth
