// Whether a de novo detector could rebuild a sequence from more abundant
// ones: its model, the join of a prefix of one more abundant sequence and
// a suffix of another. A chimera with no model is beyond any de novo
// detector at that fold; a real species with an exact one is a perfect
// fake that every such detector flags.
//
// The rule follows DADA2's isBimeraDenovo on the letters as they stand
// (no alignment): parents are the sequences more abundant than `fold`
// times the sequence's own abundance (and above `min_parent_abundance`);
// left(P) is the longest common prefix of the sequence and P, right(P) the
// longest common suffix. Exact when the best left and the best right over
// all parents cover the sequence (left + right >= length). One off when
// they do so once one parent's run may step over one substitution,
// insertion or deletion, that parent being at least
// `min_one_off_distance` differences from the sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace score {

enum class ModelKind { kNone, kExact, kOneOff };

// "none", "exact", "one_off".
const char *ModelKindName(ModelKind kind);

struct ModelSettings {
  double fold = 2;  // a parent is more abundant than fold x the sequence
  double min_parent_abundance = 0;  // and more abundant than this
  unsigned min_one_off_distance = 4;
};

struct SequenceModel {
  static constexpr size_t kNoParent = SIZE_MAX;
  ModelKind kind = ModelKind::kNone;
  // The parents giving the prefix and the suffix (indices into the
  // sequences); kNoParent for kNone.
  size_t left_parent = kNoParent, right_parent = kNoParent;
  // Where the prefix may end and the suffix begin: every join position j
  // in [join_low, join_high] takes letters [0, j) from the left parent and
  // [j, length) from the right one (one off: up to the one difference).
  size_t join_low = 0, join_high = 0;

  bool operator==(const SequenceModel &other) const;
};

// The model of every sequence. `sequences` are distinct; `abundance` holds
// one value per sequence. Which of two equally good parents is named:
// for the left parent, the one whose letters sort next below the sequence
// when it has the best prefix, else next above (the suffix side the same
// on the reversed letters); for a one-off parent, the lowest index.
// The prefix/suffix index; MIVRA_REFERENCE=1 makes it the plain search.
std::vector<SequenceModel> FindModels(const std::vector<std::string_view> &sequences,
                                      const std::vector<double> &abundance,
                                      const ModelSettings &settings);

// The two searches alone: every sequence against every other (quadratic,
// the reference) and through sorted prefixes and suffixes.
std::vector<SequenceModel> FindModelsPlain(
    const std::vector<std::string_view> &sequences,
    const std::vector<double> &abundance, const ModelSettings &settings);
std::vector<SequenceModel> FindModelsIndexed(
    const std::vector<std::string_view> &sequences,
    const std::vector<double> &abundance, const ModelSettings &settings);

}  // namespace score
