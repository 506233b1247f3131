/*
 * Scores each sample apart. SampleUnits makes one unit for each sequence (letter group) and each
 * sample that read it. SampleScoreLines resolves each call to a sample, or to every sample, marks
 * the units it speaks about and keeps the strongest verdict on each. Each unit then takes its
 * verdict: from presence for a list of records, otherwise from its calls or the pooled verdict. It
 * is counted for its sample and, with `by_model`, for its sample and model line.
 */
#include "score/sample_scores.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <optional>
#include <utility>

#include "label/label_key.h"
#include "score/letter_groups.h"
#include "util/log.h"

namespace score {

namespace {

// Marks a call that speaks about every sample; no sample index reaches this value.
constexpr size_t kEverySample = SIZE_MAX;

// A sequence as one sample read it: its letter group and the sample.
struct SampleUnit {
  size_t group = 0;
  size_t sample = 0;
  size_t row = 0;  // a truth row of the sequence in the sample
  std::optional<Verdict> verdict;
  bool present = false;  // a FASTA's record of it is there
};

class SampleUnits {
 public:
  SampleUnits(const std::vector<truth::TruthRow> &truth,
              const std::vector<size_t> &universe, const LetterGroups &groups,
              const std::vector<std::string> &samples) {
    // Only the first row of each group and sample, in universe order, makes a unit; later rows of
    // the same pair are skipped.
    units_of_group_.resize(groups.Count());
    for (size_t row : universe) {
      const size_t group = groups.GroupOf(row);
      const size_t sample = IndexOf(samples, truth[row].sample);
      if (Find(group, sample) != nullptr) continue;
      units_of_group_[group].push_back(units_.size());
      units_.push_back({group, sample, row, std::nullopt, false});
    }
  }

  static size_t IndexOf(const std::vector<std::string> &samples,
                        const std::string &name) {
    // Gives samples.size() when the name is absent.
    return size_t(std::find(samples.begin(), samples.end(), name) -
                  samples.begin());
  }

  SampleUnit *Find(size_t group, size_t sample) {
    for (size_t unit : units_of_group_[group])
      if (units_[unit].sample == sample) return &units_[unit];
    return nullptr;
  }

  // The units a call about `group` in `sample` (or every sample) speaks to.
  std::vector<SampleUnit *> Of(size_t group, size_t sample) {
    std::vector<SampleUnit *> found;
    for (size_t unit : units_of_group_[group])
      if (sample == kEverySample || units_[unit].sample == sample)
        found.push_back(&units_[unit]);
    return found;
  }

  std::vector<SampleUnit> &All() { return units_; }

 private:
  std::vector<SampleUnit> units_;
  std::vector<std::vector<size_t>> units_of_group_;
};

// The sample call `i` speaks about, or kEverySample.
size_t SampleOfCall(const std::vector<truth::TruthRow> &truth, const CallsFile &calls,
                    const MatchResult &match, size_t i,
                    const std::vector<std::string> &samples,
                    const std::string &source) {
  const Call &call = calls.calls[i];
  // The sample is chosen in this order: the label's sample field, then the sample of the record
  // the label matched, else every sample.
  const std::string_view field = SampleOfLabel(call.label);
  if (!field.empty()) return SampleIndexOfCall(samples, field, calls, call, source);
  if (match.call_by_label[i])
    return SampleUnits::IndexOf(samples, truth[match.call_rows[i]].sample);
  return kEverySample;
}

}  // namespace

std::vector<std::string> SampleNamesOf(const std::vector<truth::TruthRow> &truth) {
  std::vector<std::string> samples;
  for (const truth::TruthRow &row : truth)
    if (!row.sample.empty() &&
        std::find(samples.begin(), samples.end(), row.sample) == samples.end())
      samples.push_back(row.sample);
  return samples;
}

size_t SampleIndexOfCall(const std::vector<std::string> &samples,
                         std::string_view name, const CallsFile &calls,
                         const Call &call, const std::string &source) {
  const size_t sample =
      size_t(std::find(samples.begin(), samples.end(), name) - samples.begin());
  if (sample == samples.size())
    Die("%s %u of %s ('%.200s') names sample '%.*s', which the truth has not",
        CallsPositionName(calls.shape), call.position, source.c_str(),
        call.label.c_str(), int(name.size()), name.data());
  return sample;
}

bool ListSpeaksPerSample(const CallsFile &list,
                         const std::vector<size_t> &sequence_of_record) {
  if (list.shape == CallsShape::kSequenceTable) return true;
  // Maps each sequence to the first sample name it was listed under; a second, different name for
  // it means per-sample output. Example: sequence 4 listed under s1 and then under s2 gives true.
  // Records without a sample field are ignored.
  std::unordered_map<size_t, std::string_view> first_sample;
  for (size_t r = 0; r < list.calls.size(); ++r) {
    const std::string_view sample = SampleOfLabel(list.calls[r].label);
    if (sample.empty()) continue;
    const auto [at, added] = first_sample.emplace(sequence_of_record[r], sample);
    if (!added && at->second != sample) return true;
  }
  return false;
}

std::vector<ScoreLine> SampleScoreLines(const std::vector<truth::TruthRow> &truth,
                                        const CallsFile &calls,
                                        const MatchResult &match,
                                        const MatchOptions &options,
                                        const std::string &calls_source,
                                        const SampleModelLines *by_model) {
  const std::vector<std::string> samples = SampleNamesOf(truth);
  if (samples.empty()) return {};
  const LetterGroups groups(truth, match.universe);
  SampleUnits units(truth, match.universe, groups, samples);
  // True for sequence tables as well as FASTA files, since both list records.
  const bool fasta = ListsRecords(calls.shape);
  std::vector<size_t> group_of_call;
  for (size_t row : match.call_rows) group_of_call.push_back(groups.GroupOf(row));
  // A table of calls always speaks per sample; a record list does only when ListSpeaksPerSample
  // finds so.
  const bool per_sample = !fasta || ListSpeaksPerSample(calls, group_of_call);
  for (size_t i = 0; i < calls.calls.size(); ++i) {
    const size_t group = group_of_call[i];
    if (group == LetterGroups::kNone) continue;  // outside what was scored
    const size_t sample =
        per_sample ? SampleOfCall(truth, calls, match, i, samples, calls_source)
                   : kEverySample;
    const std::vector<SampleUnit *> spoken = units.Of(group, sample);
    if (spoken.empty())
      Die("%s %u of %s ('%.200s') speaks about sample %s, which did not read "
          "its sequence",
          CallsPositionName(calls.shape), calls.calls[i].position,
          calls_source.c_str(), calls.calls[i].label.c_str(),
          samples[sample].c_str());
    const Verdict verdict = CountedAs(calls.calls[i].verdict, options.unsure);
    for (SampleUnit *unit : spoken) {
      // For a record list only presence counts later. For a table, the strongest verdict among the
      // calls on the unit wins, whatever the call order.
      unit->present = true;
      if (!unit->verdict || Strength(verdict) > Strength(*unit->verdict))
        unit->verdict = verdict;
    }
  }
  // The detector's verdict on each sequence over all samples.
  std::vector<std::optional<Verdict>> pooled(groups.Count());
  // When several scored records share a group, the last one's verdict stands.
  for (const ScoredRecord &record : match.scored)
    pooled[groups.GroupOf(record.row)] = record.verdict;
  std::vector<ScoreCounts> counts(samples.size());
  std::vector<ScoreCounts> model_counts(by_model ? samples.size() * kModelKinds : 0);
  for (SampleUnit &unit : units.All()) {
    std::optional<Verdict> verdict = unit.verdict;
    // A record list's call verdicts are set aside: the unit is judged, through the file's meaning,
    // by whether any record of it was listed.
    if (fasta)
      verdict = ListedVerdict(unit.present, options.meaning);
    else if (!verdict)
      verdict = pooled[unit.group];
    if (!verdict) continue;  // a partial table's record left out
    // The kind comes from the group's representative row, so a unit counts the way the pooled
    // score counts the sequence.
    const truth::TruthKind kind = truth[groups.Representative(unit.group)].kind;
    counts[unit.sample].Add(kind, *verdict);
    if (by_model)
      model_counts[unit.sample * kModelKinds +
                   ModelLineOf(by_model->models[unit.row])]
          .Add(kind, *verdict);
  }
  std::vector<ScoreLine> lines;
  for (size_t k = 0; k < samples.size(); ++k)
    lines.push_back({"sample", samples[k], counts[k]});
  // Model lines go to `by_model->lines`, not to the returned lines: each sample's exact, one_off
  // and none lines in turn.
  if (by_model)
    for (size_t k = 0; k < samples.size(); ++k)
      for (size_t line = 0; line < kModelKinds; ++line)
        by_model->lines->push_back({"sample_model",
                                    samples[k] + ":" + ModelLineName(line),
                                    model_counts[k * kModelKinds + line]});
  return lines;
}

}  // namespace score
