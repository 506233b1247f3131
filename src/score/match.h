// Pairs a detector's calls with the truth rows they are about, by label (the
// keys of label/label_key.h) and, where labels do not match (some detectors
// write sequences only), by sequence; decides which truth rows the detector read; and gives one
// verdict per distinct sequence it read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score/calls.h"
#include "score/detector_input.h"
#include "truth/truth_table.h"

namespace score {

// What the records of a FASTA of calls are.
enum class FastaMeaning { kKept, kFlagged };

// How a table's '?' counts: apart (the unsure column), or as a chimera or
// not. A FASTA has no '?': its missing records were flagged or unsure (kept
// FASTA), or kept or unsure (flagged FASTA), and count the one way it allows.
enum class UnsureCount { kApart, kChimera, kNotChimera };

// One scored unit, a distinct sequence the detector read, with the verdict
// on it. `row` is the truth row that stands for it (see LetterGroups).
struct ScoredRecord {
  size_t row = 0;  // index into the truth rows
  Verdict verdict = Verdict::kUnsure;
};

struct MatchOptions {
  FastaMeaning meaning = FastaMeaning::kKept;
  // What the detector read. Unset: the default input of the truth, or for
  // a table every record of which is an accepted chimera, --accout (the
  // table of a reference detector run on it). Set, a call about a record
  // outside it is an error for every shape of calls.
  std::optional<DetectorInput> input;
  UnsureCount unsure = UnsureCount::kApart;
  // A table may leave records of the input without a line.
  bool partial = false;
};

struct MatchResult {
  // One per distinct sequence called: for a table in the order of its first
  // line, for a FASTA by its first row.
  std::vector<ScoredRecord> scored;
  DetectorInput input = DetectorInput::kOutput;
  size_t input_records = 0;  // the records the detector read
  size_t scored_records = 0;  // the records behind `scored`
  size_t other_records = 0;  // records a table calls outside the input
  size_t missing = 0;  // records of the input a partial table has no line for
  // What the verdicts were drawn from, for scores that split them further
  // (by sample): the truth row of each call, in call order, whether it was
  // found by its label (else by its letters), and the rows scored,
  // ascending.
  std::vector<size_t> call_rows;
  std::vector<bool> call_by_label;
  std::vector<size_t> universe;
};

// What a list of records (a FASTA, a sequence table) says of a record by
// its presence: a kept record is not chimeric and a missing one was
// flagged; the other way round for a list of flagged records.
Verdict ListedVerdict(bool present, FastaMeaning meaning);

// A table's verdict as it counts: '?' as `unsure` says.
Verdict CountedAs(Verdict verdict, UnsureCount unsure);
// How strongly a verdict speaks, for lines that call one sequence more than
// once: Y (2) over N (1) over ? (0).
int Strength(Verdict verdict);

// The verdicts. A table calls records, line by line; a FASTA calls every
// record of the input by its presence in the file. Records with the same
// letters are one sequence, scored once: a FASTA keeps or flags it when any
// of them is there; a table's lines on it count as the strongest of them
// (Y over N over ?). Dies when records match nothing (giving the count and
// the first), when two records name the same truth row by label, when a
// record is outside the input (a FASTA always, a table with
// `options.input` set), and when a table leaves records of the input
// uncalled without `options.partial`. Needs the truth read with its letters.
MatchResult MatchCalls(const std::vector<truth::TruthRow> &truth,
                       const CallsFile &calls, const MatchOptions &options,
                       const std::string &calls_source);

// The same with every option but the FASTA's meaning as it defaults.
std::vector<ScoredRecord> MatchCalls(const std::vector<truth::TruthRow> &truth,
                                     const CallsFile &calls,
                                     FastaMeaning meaning,
                                     const std::string &calls_source);

}  // namespace score
