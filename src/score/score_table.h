// Counts of a detector's verdicts against the truth, for the whole set and
// by segment count, top-identity bin and skew bin, and the two forms they
// are written in: a TSV for programs and an aligned table for people.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "score/match.h"
#include "truth/truth_table.h"

namespace score {

// tp: chimera called Y; fp: species called Y; fn: chimera called N;
// tn: species called N; a '?' counts as unsure and in none of the four.
struct ScoreCounts {
  uint64_t tp = 0, fp = 0, fn = 0, tn = 0, unsure = 0;
  void Add(truth::TruthKind kind, Verdict verdict);
};

struct ScoreLine {
  std::string scope;  // "all", "segments", "identity", "skew" or "species"
  std::string bin;
  ScoreCounts counts;
};

// The top-identity bins in percent, half-open [low, high): "<80",
// "80-90", "90-95", "95-97", "97-99", ">=99".
const std::vector<std::string> &IdentityBins();
size_t IdentityBinIndex(double top_identity);
const std::string &IdentityBin(double top_identity);

// Where a species row came from: "reference", "fake_model" or "variant"
// (its made_from), so that the false positives on the hard non-chimeras
// can be read apart.
const std::vector<std::string> &SpeciesOrigins();
size_t SpeciesOriginIndex(const truth::TruthRow &row);

// The line "all all", the lines by segment count (ascending, species being
// one segment), the six identity lines (chimeras only, by the truth's
// top_identity), the six skew lines (chimeras with a skew, see
// truth/skew.h) and the three species lines by origin, always all of them
// so that tables of runs line up.
std::vector<ScoreLine> TallyScores(const std::vector<truth::TruthRow> &truth,
                                   const std::vector<ScoredRecord> &scored);

// The TSV: header "scope bin tp fp fn tn unsure sensitivity precision f1",
// ratios with four decimals, NA where a ratio has no denominator.
std::string FormatScoreTsv(const std::vector<ScoreLine> &lines);
// The same figures in columns aligned with spaces.
std::string FormatScoreText(const std::vector<ScoreLine> &lines);

// The pieces of both, for tables that add columns of their own: the column
// names, one line's fields as text, a ratio as written ("NA" for 0 / 0),
// and a table (header, then rows) as TSV or aligned, the first two columns
// (names) to the left and the figures to the right.
const std::vector<std::string> &ScoreColumns();
std::vector<std::string> ScoreLineFields(const ScoreLine &line);
std::string ScoreRatio(uint64_t numerator, uint64_t denominator);
std::string FormatTsvTable(const std::vector<std::vector<std::string>> &table);
std::string FormatAlignedTable(const std::vector<std::vector<std::string>> &table);

}  // namespace score
