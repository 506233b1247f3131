// The score of each sample of a --samples truth. A detector run on the
// records of several samples may judge one sequence differently in each
// (DADA2's per-sample method, vsearch on ;sample= labels), so each sample
// is scored on the sequences it read, with the calls about it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "score/calls.h"
#include "score/match.h"
#include "score/model_scores.h"
#include "score/score_table.h"
#include "truth/truth_table.h"

namespace score {

// The samples a --samples truth names, in the order it first names them;
// none for the truth of one sample.
std::vector<std::string> SampleNamesOf(const std::vector<truth::TruthRow> &truth);

// The index of `name` in `samples`, or samples.size(); when a call names a
// sample the truth has not, dies naming the call.
size_t SampleIndexOfCall(const std::vector<std::string> &samples,
                         std::string_view name, const CallsFile &calls,
                         const Call &call, const std::string &source);

// Whether the sample fields of a list of records (a FASTA, a sequence
// table) say where each sequence was kept or flagged: a sequence table
// always does; a FASTA does when it lists some sequence under two samples'
// names, as a detector run on every sample's records writes. A FASTA that
// lists each sequence once was written from the samples pooled (its labels
// keep the name of whichever sample came first) and speaks for every
// sample. `sequence_of_record`: one number per record, the same for the
// same letters.
bool ListSpeaksPerSample(const CallsFile &list,
                         const std::vector<size_t> &sequence_of_record);

// One line per sample, scope "sample" and the sample's name as the bin, in
// the order the truth first names the samples; none when the truth has no
// sample column. A call speaks about its sequence in the sample its
// ";sample=" field names, else in the sample of the record its label
// names, else (found by letters alone) in every sample that read it; a
// FASTA that speaks for every sample (ListSpeaksPerSample) in every sample. A
// sequence is a chimera or a species as in the pooled score (a species in
// any sample is a species); a sample's sequence that no call speaks about
// there takes the detector's verdict on it over all samples. Dies when a
// call names a sample the truth does not have, or one that did not read
// its sequence.
// With `by_model`, three lines per sample are added to its `lines` (scope
// "sample_model", bins "<sample>:exact", ":one_off", ":none"): each
// sample's sequences by their model within that sample.
struct SampleModelLines {
  // By truth row, within each row's sample (DetectorModels per sample).
  const std::vector<std::optional<RowModel>> &models;
  std::vector<ScoreLine> *lines;
};
std::vector<ScoreLine> SampleScoreLines(const std::vector<truth::TruthRow> &truth,
                                        const CallsFile &calls,
                                        const MatchResult &match,
                                        const MatchOptions &options,
                                        const std::string &calls_source,
                                        const SampleModelLines *by_model = nullptr);

}  // namespace score
