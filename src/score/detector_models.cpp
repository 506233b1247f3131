/*
 * For the sequences a detector read, finds which ones are modelled and from which parents, then
 * copies each result onto every truth row with those letters. DetectorModels takes the input rows
 * and either models them all at once or splits them by sample and models each sample alone.
 * ModelRows groups rows by their letters, builds one abundance per group, and runs FindModels on
 * the group representatives. It then writes a RowModel into the shared vector, indexed by truth
 * row. FormatRowModel turns one entry into the three truth columns, with "NA" for parts that are
 * absent.
 */
#include "score/detector_models.h"

#include <map>
#include <string_view>
#include <unordered_map>

#include "score/letter_groups.h"
#include "util/decimal.h"

namespace score {

namespace {

constexpr const char *kNotAvailable = "NA";

// The abundance of each group of `groups` as the detector saw it, over
// the rows of `sample` (every sample when null).
std::vector<double> GroupAbundances(const std::vector<truth::TruthRow> &truth,
                                    const std::vector<size_t> &rows,
                                    const LetterGroups &groups,
                                    DetectorInput input,
                                    const std::string *sample) {
  // Outside derep, each group sums the parsed abundance of its input rows. Rows "3" and "4.5" give
  // 7.5, and an abundance that does not parse adds nothing.
  std::vector<double> abundance(groups.Count(), 0.0);
  if (input != DetectorInput::kDerep) {
    for (size_t row : rows) {
      double value = 0;
      if (ParseDecimalDouble(truth[row].abundance, value))
        abundance[groups.GroupOf(row)] += value;
    }
    return abundance;
  }
  // A dereplicated record holds every read of the records with its
  // letters, whichever of them stands for it.
  std::unordered_map<std::string_view, size_t> group_of_letters;
  // Keys are views into the truth's own sequences, so the map is only valid while `truth` is.
  for (size_t group = 0; group < groups.Count(); ++group)
    group_of_letters.emplace(truth[groups.Representative(group)].sequence, group);
  // Every truth row with reads in the sample adds to its letters' group, not only the
  // representative. With a null sample, rows from all samples count.
  for (const truth::TruthRow &row : truth) {
    if (!row.reads || (sample != nullptr && row.sample != *sample)) continue;
    const auto found = group_of_letters.find(row.sequence);
    if (found != group_of_letters.end()) abundance[found->second] += *row.reads;
  }
  return abundance;
}

void ModelRows(const std::vector<truth::TruthRow> &truth,
               const std::vector<size_t> &rows, DetectorInput input,
               const std::string *sample, const ModelSettings &settings,
               std::vector<std::optional<RowModel>> &models) {
  // Groups span only `rows`, so in per-sample scope a sequence shared by two samples becomes a
  // separate group in each sample's call.
  const LetterGroups groups(truth, rows);
  std::vector<std::string_view> letters;
  for (size_t group = 0; group < groups.Count(); ++group)
    letters.push_back(truth[groups.Representative(group)].sequence);
  // `found` is indexed by group, in the same order as `letters` and the abundances passed with
  // them.
  const std::vector<SequenceModel> found = FindModels(
      letters, GroupAbundances(truth, rows, groups, input, sample), settings);
  // Every row with letters the detector read shares their model, whether
  // or not it is the one that stands for them.
  std::unordered_map<std::string_view, size_t> group_of_letters;
  for (size_t group = 0; group < groups.Count(); ++group)
    group_of_letters.emplace(letters[group], group);
  // The scan covers every truth row of the sample, not only the input rows, so a row outside the
  // input that carries input letters also receives the model.
  for (size_t row = 0; row < truth.size(); ++row) {
    if (sample != nullptr && truth[row].sample != *sample) continue;
    const auto group = group_of_letters.find(truth[row].sequence);
    if (group == group_of_letters.end()) continue;
    const SequenceModel &model = found[group->second];
    // emplace replaces any earlier entry; for kNone the parent rows and the join stay at zero.
    RowModel &row_model = models[row].emplace();
    row_model.kind = model.kind;
    if (model.kind == ModelKind::kNone) continue;
    // Parents come back as group numbers and are mapped to representative rows, so a group that
    // contains a species is named by that species row.
    row_model.left_row = groups.Representative(model.left_parent);
    row_model.right_row = groups.Representative(model.right_parent);
    row_model.join_low = model.join_low;
    row_model.join_high = model.join_high;
  }
}

}  // namespace

std::vector<std::optional<RowModel>> DetectorModels(
    const std::vector<truth::TruthRow> &truth, DetectorInput input,
    const ModelSettings &settings, ModelScope scope) {
  std::vector<std::optional<RowModel>> models(truth.size());
  const std::vector<size_t> rows = InputRows(truth, input);
  if (scope == ModelScope::kPooled) {
    ModelRows(truth, rows, input, nullptr, settings, models);
    return models;
  }
  // The map visits samples in sorted order, and each sample's rows stay ascending because `rows`
  // is ascending. Rows with an empty sample form one group, keyed "".
  std::map<std::string, std::vector<size_t>> rows_of_sample;
  for (size_t row : rows) rows_of_sample[truth[row].sample].push_back(row);
  for (const auto &[sample, sample_rows] : rows_of_sample)
    ModelRows(truth, sample_rows, input, &sample, settings, models);
  return models;
}

truth::ModelColumns FormatRowModel(const std::vector<truth::TruthRow> &truth,
                           const std::optional<RowModel> &model) {
  // An unset entry gives three "NA". For kNone, the kind name is followed by two "NA". Otherwise
  // the columns are the two parent keys and the join, written like "120-135".
  if (!model) return {kNotAvailable, kNotAvailable, kNotAvailable};
  if (model->kind == ModelKind::kNone)
    return {ModelKindName(model->kind), kNotAvailable, kNotAvailable};
  return {ModelKindName(model->kind),
          truth::TruthKey(truth[model->left_row]) + "," +
              truth::TruthKey(truth[model->right_row]),
          std::to_string(model->join_low) + "-" + std::to_string(model->join_high)};
}

}  // namespace score
