// The models of the sequences a detector read (score/model_search.h), with
// their abundances as it saw them: a dereplicated record's size (every
// read of the records with its letters), or for a detector run on the
// --output or --accout file the sum of the ab= of its records with those
// letters. Over all samples (pooled), or within each sample of a
// --samples truth (a detector run per sample).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "score/detector_input.h"
#include "score/model_search.h"
#include "truth/model_columns.h"
#include "truth/truth_table.h"

namespace score {

// A truth row's model: the kind and, for a model, the rows that stand for
// the two parent sequences and where the join may lie.
struct RowModel {
  ModelKind kind = ModelKind::kNone;
  size_t left_row = 0, right_row = 0;
  size_t join_low = 0, join_high = 0;
};

enum class ModelScope { kPooled, kPerSample };

// One entry per truth row: the model of its sequence among the distinct
// sequences of `input`, for every row with letters the detector read;
// unset for the others. Per sample, each sample's rows are searched alone
// (a one-sample truth is one sample). Needs the letters.
std::vector<std::optional<RowModel>> DetectorModels(
    const std::vector<truth::TruthRow> &truth, DetectorInput input,
    const ModelSettings &settings, ModelScope scope);

// The model columns as the truth writes them: "exact", the parents' keys
// joined by ',' ("output:3,output:7") and the join as "low-high"; "none",
// "NA", "NA" without a model, and all three "NA" for a row outside the
// input.
truth::ModelColumns FormatRowModel(const std::vector<truth::TruthRow> &truth,
                           const std::optional<RowModel> &model);

}  // namespace score
