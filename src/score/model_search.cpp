/*
 * Finds each sequence's model in two layers. FindModelsWith applies the rule: it sets the
 * abundance a parent must exceed and combines runs into an exact or one-off join. A ModelSide
 * answers the run queries for one end. PlainSide answers them by scanning every sequence, and the
 * suffix side is a PlainSide over the reversed letters, so common suffixes become common prefixes.
 * FindModels uses that plain pair when UseReferencePaths() holds and the indexed search otherwise.
 */
#include "score/model_search.h"

#include <algorithm>
#include <functional>

#include "score/model_runs.h"
#include "util/reference_mode.h"

namespace score {

namespace {

// A parent is any other sequence whose abundance is strictly above the threshold; equal abundance
// does not qualify.
bool IsParent(const std::vector<double> &abundance, size_t s, size_t p,
              double threshold) {
  return p != s && abundance[p] > threshold;
}

// Every sequence against every other, as the rule reads.
class PlainSide : public ModelSide {
 public:
  PlainSide(std::vector<std::string_view> letters,
            const std::vector<double> &abundance, unsigned min_distance)
      : letters_(std::move(letters)),
        abundance_(abundance),
        min_distance_(min_distance) {}

  ParentRun BestExact(size_t s, double threshold) const override {
    return Best(s, threshold, false);
  }

  ParentRun BestFarExact(size_t s, double threshold) const override {
    return Best(s, threshold, true);
  }

  // The run is the longest common prefix over the parents. The named parent is the one sorting
  // just below the sequence if its run is at least that of the one just above, else the one above;
  // in sorted order one of those two neighbours reaches the longest prefix. Example: ACGT with
  // parents ACGA (run 3) and ACTT (run 2) names ACGA with run 3.
  ParentRun Best(size_t s, double threshold, bool far_only) const {
    const std::string_view sequence = letters_[s];
    size_t best = 0;
    size_t below = SIZE_MAX, above = SIZE_MAX;
    for (size_t p = 0; p < letters_.size(); ++p) {
      if (!IsParent(abundance_, s, p, threshold)) continue;
      if (far_only &&
          !FarEnoughForOneOff(sequence, letters_[p], min_distance_))
        continue;
      best = std::max(best, CommonPrefix(sequence, letters_[p]));
      if (letters_[p] < sequence) {
        if (below == SIZE_MAX || letters_[p] > letters_[below]) below = p;
      } else if (above == SIZE_MAX || letters_[p] < letters_[above]) {
        above = p;
      }
    }
    const auto run_of = [&](size_t p) {
      return p == SIZE_MAX ? -1 : long(CommonPrefix(sequence, letters_[p]));
    };
    const size_t named =
        below != SIZE_MAX && run_of(below) >= run_of(above) ? below : above;
    return {named, best};
  }

  // Returns the lowest-index parent whose run, allowing one difference, reaches `needed` and that
  // is far enough from the sequence.
  ParentRun FirstOneOff(size_t s, double threshold,
                        size_t needed) const override {
    for (size_t p = 0; p < letters_.size(); ++p) {
      if (!IsParent(abundance_, s, p, threshold)) continue;
      const size_t run = OneOffPrefix(letters_[s], letters_[p]);
      if (run >= needed &&
          FarEnoughForOneOff(letters_[s], letters_[p], min_distance_))
        return {p, run};
    }
    return {};
  }

 private:
  std::vector<std::string_view> letters_;
  const std::vector<double> &abundance_;
  unsigned min_distance_;
};

std::vector<std::string_view> Views(const std::vector<std::string> &strings) {
  return std::vector<std::string_view>(strings.begin(), strings.end());
}

}  // namespace

const char *ModelKindName(ModelKind kind) {
  switch (kind) {
    case ModelKind::kExact:
      return "exact";
    case ModelKind::kOneOff:
      return "one_off";
    case ModelKind::kNone:
      break;
  }
  return "none";
}

bool SequenceModel::operator==(const SequenceModel &other) const {
  return kind == other.kind && left_parent == other.left_parent &&
         right_parent == other.right_parent && join_low == other.join_low &&
         join_high == other.join_high;
}

std::vector<SequenceModel> FindModelsWith(
    const std::vector<std::string_view> &sequences,
    const std::vector<double> &abundance, const ModelSettings &settings,
    const ModelSide &prefixes, const ModelSide &suffixes) {
  std::vector<double> sorted_abundance = abundance;
  std::sort(sorted_abundance.begin(), sorted_abundance.end());
  std::vector<SequenceModel> models(sequences.size());
  for (size_t s = 0; s < sequences.size(); ++s) {
    // Example: fold 2, abundances {10, 5, 3, 1}. For the 1 the threshold is 2, and upper_bound on
    // the sorted {1, 3, 5, 10} leaves 3 parents.
    const double threshold =
        std::max(settings.fold * abundance[s], settings.min_parent_abundance);
    size_t parents = size_t(sorted_abundance.end() -
                            std::upper_bound(sorted_abundance.begin(),
                                             sorted_abundance.end(), threshold));
    // The count includes the sequence itself when its own abundance clears the threshold, but the
    // sides never take it as a parent.
    if (abundance[s] > threshold) --parents;
    // As DADA2: one parent alone never makes a model.
    if (parents < 2) continue;
    const size_t length = sequences[s].size();
    const ParentRun left = prefixes.BestExact(s, threshold);
    const ParentRun right = suffixes.BestExact(s, threshold);
    SequenceModel &model = models[s];
    // Exact when the best prefix and best suffix meet or overlap; e.g. length 10, left run 6 and
    // right run 7 give joins from 3 to 6.
    if (left.run + right.run >= length) {
      model = {ModelKind::kExact, left.parent, right.parent,
               length - right.run, left.run};
      continue;
    }
    // One off: the one difference on either side, both parents far.
    const ParentRun far_right = suffixes.BestFarExact(s, threshold);
    // With no far-enough parent on the suffix side, the sequence gets no one-off model at all.
    if (far_right.parent == SIZE_MAX) continue;
    // First the difference on the left: the left parent's one-off prefix must reach where the far
    // right parent's exact suffix begins.
    const ParentRun one_off_left =
        prefixes.FirstOneOff(s, threshold, length - far_right.run);
    if (one_off_left.parent != SIZE_MAX) {
      // The run is capped at length so the join stays inside the sequence.
      model = {ModelKind::kOneOff, one_off_left.parent, far_right.parent,
               length - far_right.run, std::min(one_off_left.run, length)};
      continue;
    }
    const ParentRun far_left = prefixes.BestFarExact(s, threshold);
    const ParentRun one_off_right =
        suffixes.FirstOneOff(s, threshold, length - far_left.run);
    if (one_off_right.parent != SIZE_MAX)
      model = {ModelKind::kOneOff, far_left.parent, one_off_right.parent,
               length - std::min(one_off_right.run, length), far_left.run};
  }
  return models;
}

std::vector<SequenceModel> FindModelsPlain(
    const std::vector<std::string_view> &sequences,
    const std::vector<double> &abundance, const ModelSettings &settings) {
  const std::vector<std::string> reversed = Reversed(sequences);
  const PlainSide prefixes(sequences, abundance, settings.min_one_off_distance);
  // The views point into `reversed`, which must outlive `suffixes` through the search below.
  const PlainSide suffixes(Views(reversed), abundance,
                           settings.min_one_off_distance);
  return FindModelsWith(sequences, abundance, settings, prefixes, suffixes);
}

std::vector<SequenceModel> FindModels(const std::vector<std::string_view> &sequences,
                                      const std::vector<double> &abundance,
                                      const ModelSettings &settings) {
  if (UseReferencePaths()) return FindModelsPlain(sequences, abundance, settings);
  return FindModelsIndexed(sequences, abundance, settings);
}

}  // namespace score
