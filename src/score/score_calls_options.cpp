/*
 * Checks the calls options against the shape of the calls file and dies with a message on any
 * mismatch. CallsMeaning decides whether a list of records holds the kept or the flagged records,
 * and CheckFastaOptions checks the other options against that meaning.
 */
#include "score/score_calls_options.h"

#include "util/log.h"

namespace score {

FastaMeaning CallsMeaning(const ScoreSettings &settings,
                          const CallsFile &calls) {
  if (!ListsRecords(calls.shape)) {
    if (settings.score_as)
      Die("--score_as is for a FASTA of calls; %s is a %s",
          settings.calls_path.c_str(), CallsShapeName(calls.shape));
    return FastaMeaning::kKept;  // not used for tables
  }
  // A sequence table is written from what removeBimeraDenovo kept.
  if (calls.shape == CallsShape::kSequenceTable && !settings.score_as)
    return FastaMeaning::kKept;
  // A FASTA has no default meaning, and an explicit --score_as also overrides a sequence table's
  // kept default.
  if (!settings.score_as)
    Die("%s is a FASTA file: say with --score_as kept or --score_as flagged "
        "whether it holds the records the detector kept or those it flagged",
        settings.calls_path.c_str());
  return *settings.score_as;
}

void CheckFastaOptions(const ScoreSettings &settings, const CallsFile &calls,
                       FastaMeaning meaning) {
  if (!ListsRecords(calls.shape)) return;
  if (settings.partial)
    Die("--score_partial is for a calls table; %s is a %s, whose missing "
        "records are calls",
        settings.calls_path.c_str(), CallsShapeName(calls.shape));
  // When --score_unsure is not given, there is nothing left to check.
  if (!settings.unsure_given) return;
  const bool kept = meaning == FastaMeaning::kKept;
  // A record missing from a kept list was flagged or unsure, so only counting unsure as chimera
  // agrees with it; for a record missing from a flagged list, only counting unsure as not chimera
  // does.
  const UnsureCount possible =
      kept ? UnsureCount::kChimera : UnsureCount::kNotChimera;
  if (settings.unsure == possible) return;
  Die("--score_unsure %s cannot apply to %s, a %s of the records %s: a "
      "record missing from it was %s or unsure, which the file does not tell "
      "apart (--score_unsure %s counts them all as %s; a --uchimeout table "
      "tells them apart)",
      UnsureCountName(settings.unsure), settings.calls_path.c_str(),
      calls.shape == CallsShape::kFasta ? "FASTA" : "sequence table",
      kept ? "kept" : "flagged",
      kept ? "flagged" : "kept", kept ? "chimera" : "nonchimera",
      kept ? "chimeras" : "not chimeras");
}

}  // namespace score
