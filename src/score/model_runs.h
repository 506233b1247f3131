// The runs of letters the model search measures, shared by the plain and
// the indexed search so that both measure alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace score {

// Letters [0, n) equal in both.
size_t CommonPrefix(std::string_view a, std::string_view b);

// The longest prefix of `sequence` that `parent` gives with one difference
// allowed at the end of their common prefix: a substitution, a letter the
// parent has and the sequence lacks, or one the sequence has and the
// parent lacks. Measured in letters of `sequence`; at least the common
// prefix.
size_t OneOffPrefix(std::string_view sequence, std::string_view parent);

// Each sequence's letters reversed: suffixes become prefixes.
std::vector<std::string> Reversed(const std::vector<std::string_view> &sequences);

// Whether `parent` may give a one-off model: at least `min_distance`
// differences (substitutions, insertions, deletions) from `sequence`.
bool FarEnoughForOneOff(std::string_view sequence, std::string_view parent,
                        unsigned min_distance);

}  // namespace score

namespace score {

// A parent and the letters of the sequence it gives from one end.
struct ParentRun {
  size_t parent = SIZE_MAX;
  size_t run = 0;
};

// One end of the search (the prefixes, or the suffixes as prefixes of the
// reversed letters), asked about sequence `s` with parents more abundant
// than `threshold`.
class ModelSide {
 public:
  virtual ~ModelSide() = default;
  // The longest common prefix with a parent, naming the parent that sorts
  // next below the sequence when it has it, else the one next above.
  virtual ParentRun BestExact(size_t s, double threshold) const = 0;
  // The same among the parents far enough for a one-off model: as DADA2,
  // both parents of a one-off model are that far from the sequence.
  virtual ParentRun BestFarExact(size_t s, double threshold) const = 0;
  // The lowest-indexed parent far enough for a one-off model whose
  // OneOffPrefix reaches `needed` letters; parent SIZE_MAX when none.
  virtual ParentRun FirstOneOff(size_t s, double threshold,
                                size_t needed) const = 0;
};

}  // namespace score

namespace score {

// The model of every sequence, from the two ends' searches; shared by both
// searches so that only the searching differs.
std::vector<struct SequenceModel> FindModelsWith(
    const std::vector<std::string_view> &sequences,
    const std::vector<double> &abundance, const struct ModelSettings &settings,
    const ModelSide &prefixes, const ModelSide &suffixes);

}  // namespace score
