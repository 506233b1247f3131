/*
 * Spreads the denoised sequences and their calls over the samples of a --samples truth, then
 * scores each sample apart. PlaceInSamples reads match.sequence_of_record and
 * match.sequence_of_call, so it runs after MatchDenoisedCalls. It fills match.in_samples, which
 * TallyDenoisedSamples then reads for each sequence and sample. A record or call whose label names
 * no sample counts in every sample, marked by kEverySample.
 */
#include "score/denoised_samples.h"

#include <algorithm>
#include <utility>

#include "label/label_key.h"
#include "score/detector_input.h"
#include "score/letter_groups.h"
#include "score/match.h"
#include "score/sample_scores.h"

namespace score {

namespace {

// SIZE_MAX can never be a sample index, so it marks a record or call that counts in every sample.
constexpr size_t kEverySample = SIZE_MAX;

size_t SampleOf(const std::vector<std::string> &samples, const CallsFile &file,
                const Call &call, const std::string &source) {
  // An empty sample field gives kEverySample; any other field must resolve to an index, through
  // SampleIndexOfCall.
  const std::string_view field = SampleOfLabel(call.label);
  return field.empty() ? kEverySample
                       : SampleIndexOfCall(samples, field, file, call, source);
}

// The verdict in sample `s` of sequence `i`.
Verdict VerdictIn(const DenoisedMatch &match, size_t i, size_t s) {
  // An unset per-sample verdict falls back to the sequence's verdict over all samples, as for a
  // table with no line naming this sample or a list that names no sample.
  return match.in_samples[i].verdict[s].value_or(match.sequences[i].verdict);
}

}  // namespace

void PlaceInSamples(const std::vector<truth::TruthRow> &truth,
                    const CallsFile &denoised, const CallsFile &calls,
                    const DenoisedMatchOptions &options,
                    const std::string &denoised_source,
                    const std::string &calls_source, DenoisedMatch &match) {
  match.samples = SampleNamesOf(truth);
  const std::vector<std::string> &samples = match.samples;
  const std::vector<size_t> &sequence_of_record = match.sequence_of_record;
  const std::vector<size_t> &sequence_of_call = match.sequence_of_call;
  const size_t n = samples.size();
  // With no samples, in_samples stays empty, and TallyDenoisedSamples returns no lines.
  if (n == 0) return;
  const size_t sequence_count = match.sequences.size();
  std::vector<SequenceInSamples> in(
      sequence_count,
      {std::vector<bool>(n, false), std::vector<std::optional<Verdict>>(n)});
  // When the denoised file does not speak per sample, each of its records reaches every sample.
  const bool denoised_per_sample = ListSpeaksPerSample(denoised, sequence_of_record);
  for (size_t r = 0; r < denoised.calls.size(); ++r) {
    const size_t s = denoised_per_sample ? SampleOf(samples, denoised, denoised.calls[r],
                                                    denoised_source)
                                         : kEverySample;
    std::vector<bool> &reaches = in[sequence_of_record[r]].reaches;
    // reaches only ever gains true: a sequence whose records name samples A and C reaches just
    // those two, while one record naming none sets all of them.
    if (s == kEverySample)
      reaches.assign(n, true);
    else
      reaches[s] = true;
  }
  const bool listed = ListsRecords(calls.shape);
  // A table's lines are always read for their sample; a list's records only when
  // ListSpeaksPerSample says the list speaks per sample.
  const bool calls_per_sample = !listed || ListSpeaksPerSample(calls, sequence_of_call);
  bool any_sample = false;
  for (size_t c = 0; c < calls.calls.size(); ++c) {
    const size_t s = calls_per_sample
                         ? SampleOf(samples, calls, calls.calls[c], calls_source)
                         : kEverySample;
    // Records whether any call named a sample; a list where none did keeps its overall verdicts
    // below.
    any_sample = any_sample || s != kEverySample;
    // A list's record says "present"; what it means is settled below.
    const Verdict said = listed ? Verdict::kNotChimera
                                : CountedAs(calls.calls[c].verdict, options.unsure);
    for (size_t k = 0; k < n; ++k) {
      if (s != kEverySample && s != k) continue;
      std::optional<Verdict> &verdict = in[sequence_of_call[c]].verdict[k];
      // Several calls on one sequence in one sample keep the strongest. A call naming sample k
      // touches only column k, while one naming none touches every column.
      if (!verdict || Strength(said) > Strength(*verdict)) verdict = said;
    }
  }
  // A table's gathered verdicts stand as they are; columns left unset fall back to the overall
  // verdict in VerdictIn.
  if (!listed) {
    match.in_samples = std::move(in);
    return;
  }
  // A list naming no sample calls each sequence alike everywhere: its
  // verdict over all samples holds. Otherwise a sequence is kept (or
  // flagged) in the samples where it is listed, and the other way round in
  // the others.
  for (SequenceInSamples &sequence : in)
    for (std::optional<Verdict> &verdict : sequence.verdict) {
      if (!any_sample) {
        verdict.reset();
        continue;
      }
      // For a list, the verdict comes from presence alone: ListedVerdict maps listed or unlisted
      // in this sample to a verdict according to options.meaning.
      verdict = ListedVerdict(verdict.has_value(), options.meaning);
    }
  match.in_samples = std::move(in);
}

std::vector<DenoisedLine> TallyDenoisedSamples(const std::vector<truth::TruthRow> &truth,
                                               const DenoisedMatch &match) {
  const std::vector<std::string> &samples = match.samples;
  if (samples.empty()) return {};
  // The sequences matched to each record read (the group's representative).
  std::vector<std::vector<size_t>> sequences_of_row(truth.size());
  for (size_t i = 0; i < match.sequences.size(); ++i)
    if (match.sequences[i].match.Found())
      sequences_of_row[match.sequences[i].match.row].push_back(i);
  const std::vector<size_t> read_rows = InputRows(truth, DetectorInput::kDerep);
  const LetterGroups groups(truth, read_rows);
  std::vector<DenoisedLine> lines;
  for (const std::string &name : samples)
    lines.push_back({{"sample", name, {}}, {}});
  // Each group of same letters counts once per sample: two records of sample A with the same
  // letters score once, while the same letters read in A and in B score once in each.
  std::vector<std::vector<bool>> seen(samples.size(),
                                      std::vector<bool>(groups.Count(), false));
  for (size_t row : read_rows) {
    const size_t s = size_t(
        std::find(samples.begin(), samples.end(), truth[row].sample) - samples.begin());
    const size_t group = groups.GroupOf(row);
    // Rows whose sample is not among the truth's samples, and groups already counted in this
    // sample, are skipped.
    if (s == samples.size() || seen[s][group]) continue;
    seen[s][group] = true;
    const size_t representative = groups.Representative(group);
    bool reached = false;
    std::optional<size_t> speaker;
    // Any matched sequence that reached the sample makes the record reached, even an uncalled one.
    // Only called sequences can speak, the nearest first and, at equal differences, the one
    // strongest in this sample.
    for (size_t i : sequences_of_row[representative]) {
      if (!match.in_samples[i].reaches[s]) continue;
      reached = true;
      if (!match.sequences[i].called) continue;
      if (!speaker || SpeaksBefore(match.sequences[i].match.diffs,
                                   VerdictIn(match, i, s),
                                   match.sequences[*speaker].match.diffs,
                                   VerdictIn(match, *speaker, s)))
        speaker = i;
    }
    // The record counts as lost when unreached, and adds nothing when reached only through
    // uncalled sequences.
    CountReadRecord(truth[representative].kind, reached,
                    speaker ? std::optional<Verdict>(VerdictIn(match, *speaker, s))
                            : std::nullopt,
                    lines[s]);
  }
  return lines;
}

}  // namespace score
