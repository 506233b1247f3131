/*
 * Turns a DenoisedMatch into score lines over the records the run read. FindSpeakers picks, for
 * each truth row, the called sequence whose verdict that row takes. TallyDenoised,
 * TallyDenoisedModels and DenoisedFindableClause each redo that choice and count every read row
 * once through CountReadRecord, while inexact and spurious sequences are counted sequence by
 * sequence. DenoisedRows then appends the pipeline columns to each score line for both the TSV and
 * the aligned text output.
 */
#include "score/denoised_tally.h"

#include <map>
#include <optional>

#include "score/match.h"
#include "score/model_scores.h"
#include "truth/skew.h"

namespace score {

namespace {

// SIZE_MAX is never a sequence index, so it marks a row no called sequence speaks for.
constexpr size_t kNoSequence = SIZE_MAX;

// For each truth row, the called sequence that speaks for it (kNoSequence:
// none), and whether any sequence at all (called or not) reached it.
struct Speakers {
  std::vector<size_t> speaker;
  std::vector<bool> reached;
};

// Walks the sequences once, in file order, skipping spurious ones. A row matched at 2 and at 0
// differences takes the 0-difference sequence whatever their order; on a full tie the earlier
// sequence keeps the row.
Speakers FindSpeakers(size_t rows, const DenoisedMatch &match) {
  Speakers s{std::vector<size_t>(rows, kNoSequence),
             std::vector<bool>(rows, false)};
  for (size_t i = 0; i < match.sequences.size(); ++i) {
    const DenoisedSequence &sequence = match.sequences[i];
    if (!sequence.match.Found()) continue;
    const size_t row = sequence.match.row;
    s.reached[row] = true;
    // reached is set before the called check, so a row seen only through uncalled sequences is
    // reached yet has no speaker.
    if (!sequence.called) continue;
    size_t &speaker = s.speaker[row];
    if (speaker == kNoSequence) {
      speaker = i;
      continue;
    }
    const DenoisedSequence &now = match.sequences[speaker];
    if (SpeaksBefore(sequence.match.diffs, sequence.verdict, now.match.diffs,
                     now.verdict))
      speaker = i;
  }
  return s;
}

// The lines one record counts in, as TallyScores makes them: "all", its
// segment count, and for a chimera its identity bin and skew bin (when it
// has a skew), for a species its origin.
struct LineSet {
  DenoisedLine all{{"all", "all", {}}, {}};
  std::map<unsigned, DenoisedLine> by_segments;
  std::vector<DenoisedLine> by_identity, by_skew, by_origin;

  LineSet() {
    for (const std::string &bin : IdentityBins())
      by_identity.push_back({{"identity", bin, {}}, {}});
    for (const std::string &bin : truth::SkewBins())
      by_skew.push_back({{"skew", bin, {}}, {}});
    for (const std::string &origin : SpeciesOrigins())
      by_origin.push_back({{"species", origin, {}}, {}});
  }

  template <typename Each>
  void ForRow(const truth::TruthRow &row, std::optional<double> skew, Each each) {
    each(all);
    // A segment count gets its line the first time a record with that count appears; the map keeps
    // these lines in ascending order for Lines().
    DenoisedLine &segments = by_segments[row.segments];
    segments.score.scope = "segments";
    segments.score.bin = std::to_string(row.segments);
    each(segments);
    // A species counts only in its origin bin; a chimera counts in its identity bin and, only when
    // it has a skew, in its skew bin.
    if (row.kind != truth::TruthKind::kChimera) {
      each(by_origin[SpeciesOriginIndex(row)]);
      return;
    }
    each(by_identity[IdentityBinIndex(row.top_identity)]);
    if (skew) each(by_skew[truth::SkewBinIndex(*skew)]);
  }

  // Order: "all", then the segment lines ascending, then the identity, skew and origin bins in the
  // order of their bin lists. Bins that no record reached still appear.
  std::vector<DenoisedLine> Lines() const {
    std::vector<DenoisedLine> lines = {all};
    for (const auto &[segments, line] : by_segments) lines.push_back(line);
    for (const auto *group : {&by_identity, &by_skew, &by_origin})
      lines.insert(lines.end(), group->begin(), group->end());
    return lines;
  }
};

void CountRecord(const truth::TruthRow &row, std::optional<double> skew,
                 bool reached, const DenoisedSequence *speaker, LineSet &lines) {
  const std::optional<Verdict> verdict =
      speaker == nullptr ? std::nullopt : std::optional<Verdict>(speaker->verdict);
  lines.ForRow(row, skew, [&](DenoisedLine &line) {
    CountReadRecord(row.kind, reached, verdict, line);
  });
}

}  // namespace

// Fewer differences win outright: (1, Y) loses to (0, N). At equal differences the stronger
// verdict wins, and a full tie returns false, so the speaker chosen first stays.
bool SpeaksBefore(unsigned diffs, Verdict verdict, unsigned other_diffs,
                  Verdict other_verdict) {
  return diffs < other_diffs ||
         (diffs == other_diffs && Strength(verdict) > Strength(other_verdict));
}

// A record that was not reached adds to lost_chimeras or lost_species. A reached record without a
// verdict adds nothing. With a verdict it adds to the confusion counts, and an unsure chimera is
// also tallied in unsure_chimeras, which pipeline_sensitivity adds to its denominator.
void CountReadRecord(truth::TruthKind kind, bool reached,
                     std::optional<Verdict> verdict, DenoisedLine &line) {
  const bool chimera = kind == truth::TruthKind::kChimera;
  if (!reached) {
    ++(chimera ? line.denoised.lost_chimeras : line.denoised.lost_species);
    return;
  }
  if (!verdict) return;  // reached through uncalled sequences only
  line.score.counts.Add(kind, *verdict);
  if (chimera && *verdict == Verdict::kUnsure) ++line.denoised.unsure_chimeras;
}

std::vector<DenoisedLine> TallyDenoised(const std::vector<truth::TruthRow> &truth,
                                        const DenoisedMatch &match) {
  const Speakers speakers = FindSpeakers(truth.size(), match);
  // The pooled lines bin a chimera by the skew of its letters over every
  // sample, as a detector given all samples' reads sees it.
  const std::vector<std::optional<double>> skews = truth::PooledSkews(truth);
  LineSet lines;
  // Only read rows are scored, each once, with whatever sequence speaks for it.
  for (size_t row : match.read_rows) {
    const size_t speaker = speakers.speaker[row];
    CountRecord(truth[row], skews[row], speakers.reached[row],
                speaker == kNoSequence ? nullptr : &match.sequences[speaker],
                lines);
  }
  for (const DenoisedSequence &sequence : match.sequences) {
    if (sequence.match.Found()) {
      // An inexact sequence counts on every line of the record it matched: a chimera matched at 2
      // differences adds one inexact each to "all", to its segment line, to its identity bin and
      // to its skew bin.
      if (sequence.match.diffs > 0)
        lines.ForRow(truth[sequence.match.row], skews[sequence.match.row],
                     [](DenoisedLine &line) { ++line.denoised.inexact; });
    } else if (sequence.called && sequence.verdict != Verdict::kUnsure) {
      ++(sequence.verdict == Verdict::kChimera ? lines.all.denoised.spurious_flagged
                                               : lines.all.denoised.spurious_kept);
    }
  }
  return lines.Lines();
}

namespace {

// The model each read row takes from the called sequence that speaks for
// it; unset for a row none speaks for.
std::vector<std::optional<RowModel>> RowModelsOfSpeakers(
    size_t rows, const DenoisedMatch &match, const Speakers &speakers,
    const std::vector<ModelKind> &sequence_models) {
  std::vector<std::optional<RowModel>> models(rows);
  for (size_t row : match.read_rows)
    if (speakers.speaker[row] != kNoSequence)
      models[row].emplace().kind = sequence_models[speakers.speaker[row]];
  return models;
}

}  // namespace

std::vector<DenoisedLine> TallyDenoisedModels(
    const std::vector<truth::TruthRow> &truth, const DenoisedMatch &match,
    const std::vector<ModelKind> &sequence_models) {
  const Speakers speakers = FindSpeakers(truth.size(), match);
  const std::vector<std::optional<RowModel>> models =
      RowModelsOfSpeakers(truth.size(), match, speakers, sequence_models);
  std::vector<DenoisedLine> lines;
  // One line per model kind, indexed the way ModelLineOf numbers them.
  for (size_t line = 0; line < kModelKinds; ++line)
    lines.push_back({{"model", ModelLineName(line), {}}, {}});
  for (size_t row : match.read_rows) {
    const size_t speaker = speakers.speaker[row];
    CountReadRecord(truth[row].kind, speakers.reached[row],
                    speaker == kNoSequence
                        ? std::nullopt
                        : std::optional<Verdict>(match.sequences[speaker].verdict),
                    lines[ModelLineOf(models[row])]);
  }
  for (size_t i = 0; i < match.sequences.size(); ++i) {
    const DenoisedSequence &sequence = match.sequences[i];
    // An inexact sequence counts on the model line of the record it matched, not on the line of
    // its own model.
    if (sequence.match.Found() && sequence.match.diffs > 0)
      ++lines[ModelLineOf(models[sequence.match.row])].denoised.inexact;
  }
  return lines;
}

std::string DenoisedFindableClause(const std::vector<truth::TruthRow> &truth,
                                   const DenoisedMatch &match,
                                   const std::vector<ModelKind> &sequence_models,
                                   double fold) {
  const Speakers speakers = FindSpeakers(truth.size(), match);
  std::vector<ScoredRecord> reached;
  // Only rows with a speaker are passed on, each with that speaker's verdict.
  for (size_t row : match.read_rows)
    if (speakers.speaker[row] != kNoSequence)
      reached.push_back({row, match.sequences[speakers.speaker[row]].verdict});
  return FindableClause(
      truth, reached,
      RowModelsOfSpeakers(truth.size(), match, speakers, sequence_models), fold);
}

// Keeps only the plain score part of each line, as the listener and the sweep take it.
std::vector<ScoreLine> ScoreLinesOf(const std::vector<DenoisedLine> &lines) {
  std::vector<ScoreLine> score;
  for (const DenoisedLine &line : lines) score.push_back(line.score);
  return score;
}

namespace {

std::vector<std::vector<std::string>> DenoisedRows(
    const std::vector<DenoisedLine> &lines) {
  std::vector<std::string> header = ScoreColumns();
  for (const char *name :
       {"inexact", "spurious_flagged", "spurious_kept", "lost_chimeras",
        "lost_species", "pipeline_sensitivity", "pipeline_precision"})
    header.push_back(name);
  std::vector<std::vector<std::string>> table = {header};
  for (const DenoisedLine &line : lines) {
    std::vector<std::string> fields = ScoreLineFields(line.score);
    const ScoreCounts &c = line.score.counts;
    const DenoisedCounts &p = line.denoised;
    // Spurious sequences stand for no record: they have no segment count,
    // bin or origin.
    const bool all = line.score.scope == "all";
    // removed counts chimeras gone by either path: flagged by the detector (tp) or lost before it.
    const uint64_t removed = c.tp + p.lost_chimeras;
    fields.push_back(std::to_string(p.inexact));
    fields.push_back(all ? std::to_string(p.spurious_flagged) : "NA");
    fields.push_back(all ? std::to_string(p.spurious_kept) : "NA");
    fields.push_back(std::to_string(p.lost_chimeras));
    fields.push_back(std::to_string(p.lost_species));
    // pipeline_sensitivity is removed over all chimeras read: tp 40, fn 5, unsure 3 and lost 52
    // give 92/100.
    fields.push_back(ScoreRatio(
        removed, c.tp + c.fn + p.unsure_chimeras + p.lost_chimeras));
    // pipeline_precision is removed over all that was removed, with lost species counted as
    // removed wrongly: tp 40, fp 2, 52 lost chimeras and 6 lost species give 92/100.
    fields.push_back(
        ScoreRatio(removed, c.tp + c.fp + p.lost_chimeras + p.lost_species));
    table.push_back(std::move(fields));
  }
  return table;
}

}  // namespace

// The TSV and the aligned text share DenoisedRows, so their header and columns always match.
std::string FormatDenoisedTsv(const std::vector<DenoisedLine> &lines) {
  return FormatTsvTable(DenoisedRows(lines));
}

std::string FormatDenoisedText(const std::vector<DenoisedLine> &lines) {
  return FormatAlignedTable(DenoisedRows(lines));
}

}  // namespace score
