/*
 * Matches a denoiser's output, and a chimera detector's calls on it, to the truth: pools the true
 * dereplicated records by letters, indexes the denoised file's distinct sequences by letters and
 * label, ties each call to one denoised sequence, folds the calls into one verdict per sequence
 * and matches each sequence's letters to a true record. IndexDenoised, SequencesOfCalls and
 * ReadVerdicts run in that order, each reading what the one before built. It dies on repeated
 * denoised labels, on calls about no denoised sequence and, without partial scoring, on sequences
 * left uncalled.
 */
#include "score/denoised_match.h"

#include <algorithm>
#include <unordered_map>

#include "io/letters.h"
#include "label/label_key.h"
#include "score/detector_input.h"
#include "score/letter_groups.h"
#include "util/log.h"

namespace score {

namespace {

// Marks a call not yet tied to any denoised sequence.
constexpr size_t kNoSequence = SIZE_MAX;

// The denoised file's distinct sequences, and where each record went.
struct DenoisedIndex {
  std::vector<DenoisedSequence> sequences;
  // Indexed by record position in the denoised file, so records sharing letters point to the same
  // sequence.
  std::vector<size_t> of_record;  // the sequence of each record
  std::unordered_map<std::string, size_t> by_label;
  // Keyed by SameLettersKey, so records whose letters compare equal under it share one sequence.
  std::unordered_map<std::string, size_t> by_letters;
};

DenoisedIndex IndexDenoised(const CallsFile &denoised,
                            const std::string &source) {
  DenoisedIndex index;
  for (size_t i = 0; i < denoised.calls.size(); ++i) {
    const Call &record = denoised.calls[i];
    std::string letters = io::SameLettersKey(record.sequence);
    // Only the first record with given letters creates a sequence; later ones just raise its
    // record count. Records A, B, A′ (same letters as A) give 2 sequences with 2 and 1 records,
    // and of_record {0, 1, 0}.
    const auto [at, added] =
        index.by_letters.emplace(letters, index.sequences.size());
    if (added) {
      DenoisedSequence sequence;
      sequence.letters = std::move(letters);
      sequence.first_record = i;
      index.sequences.push_back(std::move(sequence));
    }
    ++index.sequences[at->second].records;
    index.of_record.push_back(at->second);
    const std::string key = CallLabelKey(record.label);
    // A label may name only one record, even when two records share letters; a repeat dies here.
    const auto [named, fresh] = index.by_label.emplace(key, at->second);
    if (!fresh)
      Die("Records %u and %u of %s have the same label '%.200s': the calls "
          "could not tell them apart",
          denoised.calls[index.sequences[named->second].first_record].position,
          record.position, source.c_str(), key.c_str());
  }
  return index;
}

// The sequence each call is about, in call order; dies on calls about no
// denoised sequence.
std::vector<size_t> SequencesOfCalls(const DenoisedIndex &index,
                                     const CallsFile &calls,
                                     const std::string &denoised_source,
                                     const std::string &calls_source) {
  // FASTA and sequence tables fall back to letters; uchime tables match by label only, and
  // sequence tables, with no labels of their own, by letters only.
  const bool fasta = ListsRecords(calls.shape);
  const bool labels = calls.shape != CallsShape::kSequenceTable;
  std::vector<size_t> sequences;
  unsigned unmatched = 0;
  const Call *first = nullptr;
  for (const Call &call : calls.calls) {
    auto found = labels ? index.by_label.find(CallLabelKey(call.label))
                        : index.by_label.end();
    size_t sequence = found == index.by_label.end() ? kNoSequence : found->second;
    if (sequence == kNoSequence && fasta) {
      const auto letters = index.by_letters.find(io::SameLettersKey(call.sequence));
      if (letters != index.by_letters.end()) sequence = letters->second;
    }
    // Every call is checked before dying, so the message gives the total unmatched and the first
    // one.
    if (sequence == kNoSequence && unmatched++ == 0) first = &call;
    sequences.push_back(sequence);
  }
  if (unmatched > 0)
    Die("%u of the %u records of %s are none of the sequences of %s (by "
        "label%s); the first is %s %u, '%.200s'",
        unmatched, unsigned(calls.calls.size()), calls_source.c_str(),
        denoised_source.c_str(), fasta ? " or letters" : "",
        CallsPositionName(calls.shape), first->position, first->label.c_str());
  return sequences;
}

void ReadVerdicts(const CallsFile &calls, const std::vector<size_t> &of_call,
                  const DenoisedMatchOptions &options,
                  std::vector<DenoisedSequence> &sequences) {
  // A listing gives every denoised sequence a verdict by whether it appears, read through
  // options.meaning; a sequence listed twice counts once.
  if (ListsRecords(calls.shape)) {
    std::vector<bool> present(sequences.size(), false);
    for (size_t sequence : of_call) present[sequence] = true;
    for (size_t i = 0; i < sequences.size(); ++i) {
      sequences[i].called = true;
      sequences[i].verdict = ListedVerdict(present[i], options.meaning);
    }
    return;
  }
  for (size_t i = 0; i < of_call.size(); ++i) {
    DenoisedSequence &sequence = sequences[of_call[i]];
    const Verdict verdict = CountedAs(calls.calls[i].verdict, options.unsure);
    // A sequence called more than once keeps its strongest verdict; its first call always sets it.
    if (!sequence.called || Strength(verdict) > Strength(sequence.verdict))
      sequence.verdict = verdict;
    sequence.called = true;
  }
}

}  // namespace

DenoisedMatch MatchDenoisedCalls(const std::vector<truth::TruthRow> &truth,
                                 const CallsFile &denoised,
                                 const CallsFile &calls,
                                 const DenoisedMatchOptions &options,
                                 const std::string &denoised_source,
                                 const std::string &calls_source) {
  DenoisedMatch result;
  // Each sample dereplicates its own reads, so the records of several
  // samples repeat letters: a pipeline pools them into one sequence.
  const std::vector<size_t> derep_rows = InputRows(truth, DetectorInput::kDerep);
  const LetterGroups groups(truth, derep_rows);
  for (size_t group = 0; group < groups.Count(); ++group)
    result.read_rows.push_back(groups.Representative(group));
  std::sort(result.read_rows.begin(), result.read_rows.end());
  // Counts derep records before pooling: three samples with the same sequence give 3 here but 1
  // row in read_rows.
  result.read_records = derep_rows.size();
  DenoisedIndex index = IndexDenoised(denoised, denoised_source);
  const std::vector<size_t> of_call =
      SequencesOfCalls(index, calls, denoised_source, calls_source);
  ReadVerdicts(calls, of_call, options, index.sequences);

  // Sequences are matched only against the pooled representatives, within options.max_diffs.
  const RecordMatcher matcher(truth, result.read_rows);
  const DenoisedSequence *first_uncalled = nullptr;
  for (DenoisedSequence &sequence : index.sequences) {
    sequence.match = matcher.Match(sequence.letters, options.max_diffs);
    // The uncalled count is kept even with partial scoring, which only stops the run from dying on
    // it.
    if (!sequence.called && result.uncalled++ == 0) first_uncalled = &sequence;
  }
  if (first_uncalled != nullptr && !options.partial)
    Die("%s leaves %zu of the %zu sequences of %s without a call, the first "
        "record %u ('%.200s'); --score_partial scores only the sequences it "
        "calls",
        calls_source.c_str(), result.uncalled, index.sequences.size(),
        denoised_source.c_str(),
        denoised.calls[first_uncalled->first_record].position,
        denoised.calls[first_uncalled->first_record].label.c_str());
  // The index is moved from only after its last use above.
  result.sequence_of_record = std::move(index.of_record);
  result.sequence_of_call = of_call;
  result.sequences = std::move(index.sequences);
  return result;
}

}  // namespace score
