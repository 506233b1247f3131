#include "truth/match.h"

#include <cstdint>
#include <deque>
#include <unordered_map>

#include "io/letters.h"
#include "label/label_key.h"
#include "util/log.h"

namespace truth {

namespace {

constexpr size_t kNoRow = SIZE_MAX;

bool HasReads(const std::vector<TruthRow> &truth) {
  for (const TruthRow &row : truth)
    if (row.reads) return true;
  return false;
}

bool IsDerepRepresentative(const TruthRow &row) {
  return row.derep && (*row.derep == row.label ||
                       *row.derep == LabelKey(row.label));
}

// Label and sequence look-ups over the truth. Rows in the detector's input
// are entered first, so that when two rows share a label or a sequence, the
// one the detector saw wins.
class TruthIndex {
 public:
  TruthIndex(const std::vector<TruthRow> &truth,
             const std::vector<size_t> &input_rows)
      : truth_(truth) {
    std::vector<bool> in_input(truth.size(), false);
    for (size_t row : input_rows) {
      in_input[row] = true;
      order_.push_back(row);
    }
    for (size_t row = 0; row < truth.size(); ++row)
      if (!in_input[row]) order_.push_back(row);
    for (size_t row : order_) {
      labels_.emplace(LabelKey(truth[row].label), row);
      if (IsDerepRepresentative(truth[row]))
        labels_.emplace(*truth[row].derep, row);
    }
  }

  size_t ByLabel(const std::string &key) const {
    const auto found = labels_.find(key);
    return found == labels_.end() ? kNoRow : found->second;
  }

  // Built on first use: most calls files match by label alone.
  size_t BySequence(std::string_view letters) {
    if (sequences_.empty()) {
      sequences_.reserve(order_.size());
      for (size_t row : order_) sequences_.emplace(KeyOf(row), row);
    }
    io::SameLettersKey(letters, key_);
    const auto found = sequences_.find(key_);
    return found == sequences_.end() ? kNoRow : found->second;
  }

 private:
  const std::vector<TruthRow> &truth_;
  std::vector<size_t> order_;
  std::unordered_map<std::string, size_t> labels_;
  // The same-letters key of a row's sequence: a view of the sequence itself
  // when the two are equal (the table stores letters in upper case), else a
  // copy kept here.
  std::string_view KeyOf(size_t row) {
    const std::string &sequence = truth_[row].sequence;
    io::SameLettersKey(sequence, key_);
    if (key_ == sequence) return sequence;
    own_keys_.push_back(key_);
    return own_keys_.back();
  }

  std::unordered_map<std::string_view, size_t> sequences_;
  std::deque<std::string> own_keys_;  // never moved once made
  std::string key_;
};

// The truth row of every call, in call order; dies on records that match
// nothing and on two records that are one row.
std::vector<size_t> RowsOfCalls(const std::vector<TruthRow> &truth,
                                const std::vector<size_t> &input_rows,
                                const CallsFile &calls,
                                const std::string &source) {
  const bool fasta = calls.shape == CallsShape::kFasta;
  const char *position_name = CallsPositionName(calls.shape);
  TruthIndex index(truth, input_rows);
  std::vector<size_t> rows;
  rows.reserve(calls.calls.size());
  unsigned unmatched = 0;
  const Call *first_unmatched = nullptr;
  for (const Call &call : calls.calls) {
    size_t row = index.ByLabel(CallLabelKey(call.label));
    if (row == kNoRow && fasta) row = index.BySequence(call.sequence);
    if (row == kNoRow && unmatched++ == 0) first_unmatched = &call;
    rows.push_back(row);
  }
  if (unmatched > 0)
    Die("%u of the %u records of %s match no truth record by label%s; the "
        "first is %s %u, '%.200s'",
        unmatched, unsigned(calls.calls.size()), source.c_str(),
        fasta ? " or sequence" : "", position_name, first_unmatched->position,
        first_unmatched->label.c_str());
  std::vector<unsigned> called_at(truth.size(), 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Call &call = calls.calls[i];
    unsigned &earlier = called_at[rows[i]];
    if (earlier != 0)
      Die("%s %u and %s %u of %s are the same truth record %s; a record may "
          "be called only once",
          position_name, earlier, position_name, call.position, source.c_str(),
          TruthKey(truth[rows[i]]).c_str());
    earlier = call.position;
  }
  return rows;
}

}  // namespace

std::vector<size_t> DetectorInputRows(const std::vector<TruthRow> &truth) {
  std::vector<size_t> rows;
  if (HasReads(truth)) {
    for (size_t row = 0; row < truth.size(); ++row)
      if (IsDerepRepresentative(truth[row])) rows.push_back(row);
    return rows;
  }
  for (size_t row = 0; row < truth.size(); ++row)
    if (truth[row].file == "output") rows.push_back(row);
  if (rows.empty())
    for (size_t row = 0; row < truth.size(); ++row) rows.push_back(row);
  return rows;
}

std::vector<ScoredRecord> MatchCalls(const std::vector<TruthRow> &truth,
                                     const CallsFile &calls,
                                     FastaMeaning meaning,
                                     const std::string &calls_source) {
  const std::vector<size_t> input_rows = DetectorInputRows(truth);
  const std::vector<size_t> rows =
      RowsOfCalls(truth, input_rows, calls, calls_source);
  std::vector<ScoredRecord> scored;
  if (calls.shape != CallsShape::kFasta) {
    for (size_t i = 0; i < rows.size(); ++i)
      scored.push_back({rows[i], calls.calls[i].verdict});
    return scored;
  }
  std::vector<bool> in_input(truth.size(), false);
  for (size_t row : input_rows) in_input[row] = true;
  std::vector<bool> present(truth.size(), false);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!in_input[rows[i]])
      Die("Record %u of %s ('%.200s') is truth record %s, which was not in "
          "the detector's input (%s)",
          calls.calls[i].position, calls_source.c_str(),
          calls.calls[i].label.c_str(), TruthKey(truth[rows[i]]).c_str(),
          HasReads(truth) ? "the dereplicated records"
                          : "the records of the --output file");
    present[rows[i]] = true;
  }
  // A kept record is called not chimeric; a record missing from the kept
  // set was flagged, and the other way round for a FASTA of flagged ones.
  const bool present_means_chimera = meaning == FastaMeaning::kFlagged;
  for (size_t row : input_rows)
    scored.push_back({row, present[row] == present_means_chimera
                               ? Verdict::kChimera
                               : Verdict::kNotChimera});
  return scored;
}

}  // namespace truth
