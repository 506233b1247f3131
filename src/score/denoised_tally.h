// The score table of a detector at the end of a read pipeline: the usual
// counts on the records that reached the detector, and beside them what
// the pipeline did on the way: sequences it got slightly wrong (inexact),
// sequences it made up (spurious), and records it lost before the
// detector, with the whole pipeline's sensitivity and precision.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "score/denoised_match.h"
#include "score/model_search.h"
#include "score/score_table.h"
#include "truth/truth_table.h"

namespace score {

struct DenoisedCounts {
  uint64_t inexact = 0;  // sequences matched to a record of the line inexactly
  uint64_t spurious_flagged = 0, spurious_kept = 0;  // line "all" only
  uint64_t lost_chimeras = 0, lost_species = 0;  // read, never reached
  uint64_t unsure_chimeras = 0;  // reached, called '?' and counted apart
};

struct DenoisedLine {
  ScoreLine score;  // tp, fp, fn, tn, unsure of the records that reached it
  DenoisedCounts denoised;
};

// Of two called sequences matched to one record, whether the first (at
// `diffs`, called `verdict`) speaks for it before the second: the nearer,
// then the stronger call.
bool SpeaksBefore(unsigned diffs, Verdict verdict, unsigned other_diffs,
                  Verdict other_verdict);

// Counts one record read into `line`: lost when no sequence reached it,
// else with the verdict of the sequence that speaks for it (none: it was
// reached through uncalled sequences only, and is not scored).
void CountReadRecord(truth::TruthKind kind, bool reached,
                     std::optional<Verdict> verdict, DenoisedLine &line);

// One verdict per read record that reached the detector: that of its
// nearest sequence (an exact one if any; equally near ones count as the
// strongest of their calls). Lines as TallyScores makes them, over every
// read record (a segment count only lost records have gets its line too).
std::vector<DenoisedLine> TallyDenoised(const std::vector<truth::TruthRow> &truth,
                                        const DenoisedMatch &match);

// With --model_fold: three lines, scope "model", bins "exact", "one_off",
// "none": each read record by the model of the sequence that speaks for it
// (`sequence_models`, one per sequence of `match`); a record that no called
// sequence speaks for (lost before the detector) counts in "none".
std::vector<DenoisedLine> TallyDenoisedModels(
    const std::vector<truth::TruthRow> &truth, const DenoisedMatch &match,
    const std::vector<ModelKind> &sequence_models);

// For the line above the table, as FindableClause: the chimeras that
// reached the detector and how many the sequences it read could rebuild.
std::string DenoisedFindableClause(const std::vector<truth::TruthRow> &truth,
                                   const DenoisedMatch &match,
                                   const std::vector<ModelKind> &sequence_models,
                                   double fold);

// The score lines alone (the HTML report draws those).
std::vector<ScoreLine> ScoreLinesOf(const std::vector<DenoisedLine> &lines);

// The table: the columns of FormatScoreTsv, then inexact, spurious_flagged,
// spurious_kept (NA but on the line "all"), lost_chimeras, lost_species,
// pipeline_sensitivity ((tp + lost chimeras) over the chimeras read) and
// pipeline_precision ((tp + lost chimeras) over every read record flagged or
// lost): the pipeline removes a chimera by losing it or by flagging it.
std::string FormatDenoisedTsv(const std::vector<DenoisedLine> &lines);
std::string FormatDenoisedText(const std::vector<DenoisedLine> &lines);

}  // namespace score
