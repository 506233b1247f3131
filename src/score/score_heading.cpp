/*
 * Builds the one-line description that --score prints above its table, from the match result and
 * the calls file. ScoreHeading joins four parts: the count of scored units, the source clause from
 * CallsSourceClause, and a clause on how uncallable records were counted. UnsureClause picks that
 * clause, using MissingCountedAs for shapes whose missing records carry the meaning, or
 * UnsureCallsClause for '?' calls. Count gives every figure its singular or plural noun.
 */
#include "score/score_heading.h"

namespace score {

namespace {

// Picks the noun by the exact count: 1 gives "1 record", while 0 and 2 give "0 records" and "2
// records".
std::string Count(size_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What stood in the place of the calls the file does not make.
std::string UnsureClause(const ScoreHeadingFacts &facts) {
  // For shapes that ListsRecords accepts, the records absent from the file are what was counted
  // one way, worded by MissingCountedAs. Otherwise the clause describes how the '?' calls were
  // counted.
  if (ListsRecords(facts.shape))
    return std::string(facts.shape == CallsShape::kSequenceTable ? "sequences"
                                                                 : "records") +
           " missing from " + facts.calls_path +
           MissingCountedAs(facts.meaning);
  return UnsureCallsClause(facts.unsure);
}

}  // namespace

std::string CallsSourceClause(const CallsFile &calls, FastaMeaning meaning,
                              const std::string &path) {
  // Any meaning other than kKept is worded as flagged.
  const bool kept = meaning == FastaMeaning::kKept;
  switch (calls.shape) {
    case CallsShape::kSequenceTable:
      return Count(calls.table_sequences, "sequence", "sequences") + " in " +
             Count(calls.table_samples, "sample", "samples") + " of " + path +
             " (sequence table, " + (kept ? "sequences kept" : "sequences flagged") +
             ")";
    case CallsShape::kFasta:
      return Count(calls.calls.size(), "record", "records") + " of " + path +
             " (FASTA file, " + (kept ? "records kept" : "records flagged") + ")";
    // Other shapes are counted as lines and named through CallsShapeName; meaning plays no part
    // here.
    default:
      return Count(calls.calls.size(), "line", "lines") + " of " + path + " (" +
             CallsShapeName(calls.shape) + ")";
  }
}

std::string UnsureCallsClause(UnsureCount unsure) {
  switch (unsure) {
    case UnsureCount::kChimera:
      return "unsure calls (?) counted as chimeras";
    case UnsureCount::kNotChimera:
      return "unsure calls (?) counted as not chimeras";
    case UnsureCount::kApart:
      // kApart breaks out to the return after the switch, which also answers any value outside the
      // three cases.
      break;
  }
  return "unsure calls (?) counted apart";
}

const char *MissingCountedAs(FastaMeaning meaning) {
  return meaning == FastaMeaning::kKept
             ? " counted as chimeras (flagged or unsure)"
             : " counted as not chimeras (kept or unsure)";
}

std::string ScoreHeading(const ScoreHeadingFacts &facts,
                         const MatchResult &match) {
  const size_t units = match.scored.size();
  // scored has one entry per unit scored. When that count differs from scored_records, records
  // sharing letters were merged, so the units are called sequences. For example, 150 units from
  // 168 records reads "Scored 150 sequences ...: 168 records, those with the same letters counted
  // once".
  const bool merged = match.scored_records != units;
  std::string text = "Scored " +
                     Count(units, merged ? "sequence" : "record",
                           merged ? "sequences" : "records") +
                     " of the detector's input (" +
                     DetectorInputText(match.input);
  if (merged)
    text += ": " + Count(match.scored_records, "record", "records") +
            ", those with the same letters counted once";
  if (match.other_records > 0)
    text += ", and " + Count(match.other_records, "other record", "other records") +
            " the table calls";
  text += ") from " + CallsSourceClause(*facts.calls, facts.meaning,
                                        facts.calls_path) +
          " against " + facts.truth_path + "; " + UnsureClause(facts);
  // The count against input_records is appended only when records went unscored; otherwise the
  // heading ends with the unsure clause.
  if (match.missing > 0)
    text += "; " + std::to_string(match.missing) + " of the " +
            std::to_string(match.input_records) +
            " records the detector read not called and not scored "
            "(--score_partial)";
  return text;
}

}  // namespace score
