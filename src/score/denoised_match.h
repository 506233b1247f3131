// A chimera detector at the end of a read pipeline (merge, filter,
// dereplicate, denoise) reads sequences the pipeline made, not the
// simulation's records: each of them is matched to the records the run
// made and read by its letters (see RecordMatcher), and the detector's
// calls on them are read as calls on those records.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "score/calls.h"
#include "score/match.h"
#include "score/record_matcher.h"
#include "truth/truth_table.h"

namespace score {

// One distinct sequence the detector read.
struct DenoisedSequence {
  std::string letters;  // upper case
  size_t first_record = 0;  // 0-based, in the denoised file
  size_t records = 0;  // records of the denoised file with these letters
  RecordMatch match;  // the record it stands for, if any
  bool called = false;  // false: a partial table has no line on it
  Verdict verdict = Verdict::kUnsure;
};

// A denoised sequence in each sample of a --samples truth: whether it
// reached the sample (a denoised file whose records name no sample, as a
// pipeline that pools the samples writes, reaches every sample), and the
// verdict the calls naming the sample gave it there (unset: its verdict over
// all samples).
struct SequenceInSamples {
  std::vector<bool> reaches;
  std::vector<std::optional<Verdict>> verdict;
};

struct DenoisedMatchOptions {
  FastaMeaning meaning = FastaMeaning::kKept;
  UnsureCount unsure = UnsureCount::kApart;
  bool partial = false;  // a table may leave sequences without a line
  unsigned max_diffs = 3;
};

struct DenoisedMatch {
  // In the order of their first record in the denoised file.
  std::vector<DenoisedSequence> sequences;
  // The sequences the run made and read, one row each (the dereplicated
  // records; of records of several samples with the same letters, the one
  // LetterGroups has stand for them), which the denoised sequences are
  // matched to; ascending.
  std::vector<size_t> read_rows;
  size_t read_records = 0;  // the dereplicated records behind them
  size_t uncalled = 0;  // sequences a partial table leaves without a line
  // The sequence of each record of the denoised file and of each call.
  std::vector<size_t> sequence_of_record, sequence_of_call;
  // The truth's samples and, by sequence, where each went (see
  // score/denoised_samples.h); both empty for the truth of one sample.
  std::vector<std::string> samples;
  std::vector<SequenceInSamples> in_samples;
};

// Matches the denoised sequences to the read records and reads the calls
// on them: a table's lines name sequences by label (up to ";size=" or white
// space), a FASTA's records by label or else by letters; a FASTA keeps or
// flags each sequence by its presence, a table's lines on one sequence
// count as the strongest (Y over N over ?). Dies, naming the file, when
// the truth has no read records, when two denoised records share a label,
// when calls name no denoised sequence, and when a table leaves sequences
// without a line unless `options.partial`.
DenoisedMatch MatchDenoisedCalls(const std::vector<truth::TruthRow> &truth,
                                 const CallsFile &denoised,
                                 const CallsFile &calls,
                                 const DenoisedMatchOptions &options,
                                 const std::string &denoised_source,
                                 const std::string &calls_source);

}  // namespace score
