#include "score/match.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "io/letters.h"
#include "label/label_key.h"
#include "score/letter_groups.h"
#include "util/log.h"

namespace score {

namespace {

constexpr size_t kNoRow = SIZE_MAX;

// Label and sequence look-ups over the truth. Rows in the detector's input
// are entered first, so that when two rows share a label or a sequence, the
// one the detector saw wins.
class TruthIndex {
 public:
  TruthIndex(const std::vector<truth::TruthRow> &truth,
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
      const std::string key = LabelKey(truth[row].label);
      Enter(labels_, key, row);
      if (IsDerepRepresentative(truth[row])) Enter(labels_, *truth[row].derep, row);
      const size_t size_field = SizeSuffixStart(key);
      if (size_field != std::string::npos)
        Enter(labels_before_size_, key.substr(0, size_field), row);
    }
  }

  // The row of the `nth` call (from 0) naming `key`. A chimera made twice
  // alike is written twice under one label: the calls naming that label
  // take its rows in turn. A call past the last names the last again,
  // which the caller reports as a record called twice.
  // A label that carried ";size=" before the run drew its own (a clustered
  // reference prepared whole) is cut there by a call: the truth's label,
  // cut there too, names it.
  size_t ByLabel(const std::string &key, size_t nth) const {
    auto found = labels_.find(key);
    if (found == labels_.end()) {
      found = labels_before_size_.find(key);
      if (found == labels_before_size_.end()) return kNoRow;
    }
    const std::vector<size_t> &rows = found->second;
    return rows[std::min(nth, rows.size() - 1)];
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
  using LabelRows = std::unordered_map<std::string, std::vector<size_t>>;

  static void Enter(LabelRows &labels, const std::string &key, size_t row) {
    std::vector<size_t> &rows = labels[key];
    if (std::find(rows.begin(), rows.end(), row) == rows.end())
      rows.push_back(row);
  }

  const std::vector<truth::TruthRow> &truth_;
  std::vector<size_t> order_;
  LabelRows labels_;
  LabelRows labels_before_size_;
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

// The truth row of every call, in call order. Dies on records that match
// nothing and on two records that name one row by label; records matched
// by their letters may share a row, as records with the same letters do.
std::vector<size_t> RowsOfCalls(const std::vector<truth::TruthRow> &truth,
                                const std::vector<size_t> &input_rows,
                                const CallsFile &calls,
                                const std::string &source,
                                std::vector<bool> &by_label) {
  const bool fasta = ListsRecords(calls.shape);
  // A sequence table's labels are its own numbering: by letters alone.
  const bool labels = calls.shape != CallsShape::kSequenceTable;
  const char *position_name = CallsPositionName(calls.shape);
  TruthIndex index(truth, input_rows);
  std::vector<size_t> rows;
  rows.reserve(calls.calls.size());
  by_label.clear();
  by_label.reserve(calls.calls.size());
  unsigned unmatched = 0;
  const Call *first_unmatched = nullptr;
  std::unordered_map<std::string, size_t> label_uses;
  for (const Call &call : calls.calls) {
    const std::string key = CallLabelKey(call.label);
    size_t row = labels ? index.ByLabel(key, label_uses[key]++) : kNoRow;
    by_label.push_back(row != kNoRow);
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
  std::vector<unsigned> named_at(truth.size(), 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!by_label[i]) continue;
    const Call &call = calls.calls[i];
    unsigned &earlier = named_at[rows[i]];
    if (earlier != 0)
      Die("%s %u and %s %u of %s are the same truth record %s; a record may "
          "be called only once",
          position_name, earlier, position_name, call.position, source.c_str(),
          truth::TruthKey(truth[rows[i]]).c_str());
    earlier = call.position;
  }
  return rows;
}

// A reference detector's table speaks about the accepted chimeras only.
bool AllAccepted(const std::vector<truth::TruthRow> &truth,
                 const std::vector<size_t> &rows) {
  for (size_t row : rows)
    if (truth[row].file != "accout") return false;
  return !rows.empty();
}

void CheckCallsInInput(const std::vector<truth::TruthRow> &truth,
                       const CallsFile &calls, const std::vector<size_t> &rows,
                       const std::vector<bool> &in_input, DetectorInput input,
                       const std::string &source) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (in_input[rows[i]]) continue;
    std::string position = CallsPositionName(calls.shape);
    position[0] = char(position[0] - 'a' + 'A');
    Die("%s %u of %s ('%.200s') is truth record %s, which was not in the "
        "detector's input (%s)",
        position.c_str(), calls.calls[i].position, source.c_str(),
        calls.calls[i].label.c_str(), truth::TruthKey(truth[rows[i]]).c_str(),
        DetectorInputText(input));
  }
}

// Every group of the input, called by whether any of its records is in
// the file.
void FastaVerdicts(const LetterGroups &groups, const std::vector<size_t> &rows,
                   FastaMeaning meaning, MatchResult &result) {
  std::vector<bool> present(groups.Count(), false);
  for (size_t row : rows) present[groups.GroupOf(row)] = true;
  for (size_t group = 0; group < groups.Count(); ++group) {
    result.scored.push_back({groups.Representative(group),
                             ListedVerdict(present[group], meaning)});
    result.scored_records += groups.Members(group).size();
  }
}

// The groups a table calls, each with the strongest verdict of its lines;
// returns where each group was scored (kNoRow: no line calls it).
std::vector<size_t> TableVerdicts(const LetterGroups &groups,
                                  const CallsFile &calls,
                                  const std::vector<size_t> &rows,
                                  UnsureCount unsure, MatchResult &result) {
  std::vector<size_t> scored_at(groups.Count(), kNoRow);
  for (size_t i = 0; i < rows.size(); ++i) {
    const size_t group = groups.GroupOf(rows[i]);
    const Verdict verdict = CountedAs(calls.calls[i].verdict, unsure);
    size_t &at = scored_at[group];
    if (at == kNoRow) {
      at = result.scored.size();
      result.scored.push_back({groups.Representative(group), verdict});
      result.scored_records += groups.Members(group).size();
    } else if (Strength(verdict) > Strength(result.scored[at].verdict)) {
      result.scored[at].verdict = verdict;
    }
  }
  return scored_at;
}

// Records of the input whose sequence no line speaks about; dies unless
// that is allowed.
size_t CountMissing(const std::vector<truth::TruthRow> &truth,
                    const std::vector<size_t> &input_rows,
                    const LetterGroups &groups,
                    const std::vector<size_t> &scored_at, DetectorInput input,
                    bool partial, const std::string &source) {
  size_t missing = 0, first = kNoRow;
  for (size_t row : input_rows)
    if (scored_at[groups.GroupOf(row)] == kNoRow && missing++ == 0)
      first = row;
  if (missing > 0 && !partial)
    Die("%s leaves %zu of the %zu records the detector read (%s) without a "
        "call, the first %s ('%.200s'); --score_partial scores only the "
        "records it calls",
        source.c_str(), missing, input_rows.size(), DetectorInputText(input),
        truth::TruthKey(truth[first]).c_str(), truth[first].label.c_str());
  return missing;
}

}  // namespace

Verdict ListedVerdict(bool present, FastaMeaning meaning) {
  return present == (meaning == FastaMeaning::kFlagged) ? Verdict::kChimera
                                                        : Verdict::kNotChimera;
}

Verdict CountedAs(Verdict verdict, UnsureCount unsure) {
  if (verdict != Verdict::kUnsure) return verdict;
  switch (unsure) {
    case UnsureCount::kChimera:
      return Verdict::kChimera;
    case UnsureCount::kNotChimera:
      return Verdict::kNotChimera;
    case UnsureCount::kApart:
      break;
  }
  return Verdict::kUnsure;
}

int Strength(Verdict verdict) {
  return verdict == Verdict::kChimera      ? 2
         : verdict == Verdict::kNotChimera ? 1
                                           : 0;
}

MatchResult MatchCalls(const std::vector<truth::TruthRow> &truth,
                       const CallsFile &calls, const MatchOptions &options,
                       const std::string &calls_source) {
  const bool fasta = ListsRecords(calls.shape);
  MatchResult result;
  result.input = options.input.value_or(DefaultDetectorInput(truth));
  std::vector<size_t> input_rows = InputRows(truth, result.input);
  const std::vector<size_t> rows =
      RowsOfCalls(truth, input_rows, calls, calls_source, result.call_by_label);
  if (!fasta && !options.input && AllAccepted(truth, rows) &&
      result.input != DetectorInput::kAccout) {
    result.input = DetectorInput::kAccout;
    input_rows = InputRows(truth, result.input);
  }
  result.input_records = input_rows.size();
  std::vector<bool> in_input(truth.size(), false);
  for (size_t row : input_rows) in_input[row] = true;
  if (fasta || options.input)
    CheckCallsInInput(truth, calls, rows, in_input, result.input,
                      calls_source);

  // The sequences scored: those of the input, and for a table those of
  // the records it calls besides.
  std::vector<size_t> universe = input_rows;
  if (!fasta) {
    for (size_t row : rows)
      if (!in_input[row]) {
        in_input[row] = true;
        universe.push_back(row);
        ++result.other_records;
      }
    std::sort(universe.begin(), universe.end());
  }
  const LetterGroups groups(truth, universe);
  if (fasta) {
    FastaVerdicts(groups, rows, options.meaning, result);
  } else {
    const std::vector<size_t> scored_at =
        TableVerdicts(groups, calls, rows, options.unsure, result);
    result.missing = CountMissing(truth, input_rows, groups, scored_at,
                                  result.input, options.partial, calls_source);
  }
  result.call_rows = rows;
  result.universe = std::move(universe);
  return result;
}

std::vector<ScoredRecord> MatchCalls(const std::vector<truth::TruthRow> &truth,
                                     const CallsFile &calls,
                                     FastaMeaning meaning,
                                     const std::string &calls_source) {
  MatchOptions options;
  options.meaning = meaning;
  return MatchCalls(truth, calls, options, calls_source).scored;
}

}  // namespace score
