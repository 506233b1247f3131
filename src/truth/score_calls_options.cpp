/*
 * Decides how a detector's calls file is to be read, and rejects score options that do not fit its
 * shape. CallsMeaning tells whether a FASTA or sequence table lists the records the detector kept
 * or those it flagged. CheckFastaOptions takes that answer to refuse --score_partial and any
 * --score_unsure the file cannot honour. UnsureOption turns --score_unsure into its count.
 */
#include "truth/score_calls_options.h"

#include "util/log.h"
#include "util/options.h"

namespace truth {

FastaMeaning CallsMeaning(const CallsFile &calls) {
  if (!ListsRecords(calls.shape)) {
    if (optgiven_score_as)
      Die("--score_as is for a FASTA of calls; %s is a %s", opt_score.c_str(),
          CallsShapeName(calls.shape));
    return FastaMeaning::kKept;  // not used for tables
  }
  // A sequence table is written from what removeBimeraDenovo kept.
  if (calls.shape == CallsShape::kSequenceTable && !optgiven_score_as)
    return FastaMeaning::kKept;
  // A FASTA has no default; a sequence table without --score_as has already returned kept by this
  // point.
  if (!optgiven_score_as)
    Die("%s is a FASTA file: say with --score_as kept or --score_as flagged "
        "whether it holds the records the detector kept or those it flagged",
        opt_score.c_str());
  return opt_score_as == "kept" ? FastaMeaning::kKept : FastaMeaning::kFlagged;
}

UnsureCount UnsureOption() {
  if (opt_score_unsure == "chimera") return UnsureCount::kChimera;
  if (opt_score_unsure == "nonchimera") return UnsureCount::kNotChimera;
  return UnsureCount::kApart;
}

void CheckFastaOptions(const CallsFile &calls, FastaMeaning meaning) {
  if (!ListsRecords(calls.shape)) return;
  if (optgiven_score_partial)
    Die("--score_partial is for a calls table; %s is a %s, whose missing "
        "records are calls",
        opt_score.c_str(), CallsShapeName(calls.shape));
  if (!optgiven_score_unsure) return;
  // A file of kept records shows every flagged and unsure one only as missing, so the only count
  // that fits treats them alike: kept goes with chimera, flagged with nonchimera. A flagged file
  // with --score_unsure chimera dies.
  const bool kept = meaning == FastaMeaning::kKept;
  const UnsureCount possible =
      kept ? UnsureCount::kChimera : UnsureCount::kNotChimera;
  if (UnsureOption() == possible) return;
  Die("--score_unsure %s cannot apply to %s, a %s of the records %s: a "
      "record missing from it was %s or unsure, which the file does not tell "
      "apart (--score_unsure %s counts them all as %s; a --uchimeout table "
      "tells them apart)",
      opt_score_unsure.c_str(), opt_score.c_str(),
      calls.shape == CallsShape::kFasta ? "FASTA" : "sequence table",
      kept ? "kept" : "flagged",
      kept ? "flagged" : "kept", kept ? "chimera" : "nonchimera",
      kept ? "chimeras" : "not chimeras");
}

}  // namespace truth
