/*
 * Tallies a detector's verdicts against the truth rows into ScoreCounts, both pooled and by
 * segment count, identity bin, skew bin and species origin. It then writes the resulting
 * ScoreLines either as TSV or as an aligned text table. TallyScores routes each scored record to
 * its bins. ScoreRows puts the ScoreColumns header over each line's fields, and ScoreLineFields
 * derives sensitivity, precision and F1 through ScoreRatio. Both formatters take the same
 * header-then-rows table, so the two outputs carry the same figures.
 */
#include "score/score_table.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>

#include "truth/skew.h"

namespace score {

namespace {

// How made_from names a fake model and a variant.
constexpr std::string_view kFakePrefix = "fake:";
// SpeciesOriginIndex matches these prefixes only at the start of made_from.
constexpr std::string_view kVariantPrefix = "variant:";
// Upper ends of the identity bins but the last, in percent.
constexpr double kIdentityBinEnds[] = {80, 90, 95, 97, 99};
// Scope and bin: names, written to the left.
constexpr size_t kNameColumns = 2;

std::vector<std::vector<std::string>> ScoreRows(
    const std::vector<ScoreLine> &lines) {
  std::vector<std::vector<std::string>> table = {ScoreColumns()};
  for (const ScoreLine &line : lines) table.push_back(ScoreLineFields(line));
  return table;
}

}  // namespace

const std::vector<std::string> &ScoreColumns() {
  static const std::vector<std::string> columns = {
      "scope",  "bin",         "tp",        "fp", "fn", "tn",
      "unsure", "sensitivity", "precision", "f1"};
  return columns;
}

std::string ScoreRatio(uint64_t numerator, uint64_t denominator) {
  if (denominator == 0) return "NA";
  char text[32];
  // Writes four decimals, so 2 of 3 gives "0.6667". A zero denominator returns "NA" above instead
  // of dividing.
  snprintf(text, sizeof text, "%.4f", double(numerator) / double(denominator));
  return text;
}

std::vector<std::string> ScoreLineFields(const ScoreLine &line) {
  const ScoreCounts &c = line.counts;
  // Sensitivity is tp/(tp+fn) and precision is tp/(tp+fp). F1 is written as 2tp/(2tp+fp+fn), which
  // equals the harmonic mean of the two. Unsure calls enter none of them. For example, tp 8, fp 2
  // and fn 2 give 0.8000 for all three.
  return {line.scope,
          line.bin,
          std::to_string(c.tp),
          std::to_string(c.fp),
          std::to_string(c.fn),
          std::to_string(c.tn),
          std::to_string(c.unsure),
          ScoreRatio(c.tp, c.tp + c.fn),
          ScoreRatio(c.tp, c.tp + c.fp),
          ScoreRatio(2 * c.tp, 2 * c.tp + c.fp + c.fn)};
}

void ScoreCounts::Add(truth::TruthKind kind, Verdict verdict) {
  // Any truth kind other than kChimera is scored as a species, landing in fp or tn.
  const bool chimera = kind == truth::TruthKind::kChimera;
  switch (verdict) {
    case Verdict::kChimera:
      ++(chimera ? tp : fp);
      break;
    case Verdict::kNotChimera:
      ++(chimera ? fn : tn);
      break;
    case Verdict::kUnsure:
      ++unsure;
      break;
  }
}

const std::vector<std::string> &IdentityBins() {
  static const std::vector<std::string> bins = {"<80",   "80-90", "90-95",
                                                "95-97", "97-99", ">=99"};
  return bins;
}

// Counts the bin ends the identity reaches, so a value exactly on an end moves up. For example, 97
// gives bin 4 ("97-99"), 79.9 gives bin 0, and 99 or more gives the last bin, index 5.
size_t IdentityBinIndex(double top_identity) {
  size_t bin = 0;
  for (double end : kIdentityBinEnds) {
    if (top_identity < end) break;
    ++bin;
  }
  return bin;
}

const std::string &IdentityBin(double top_identity) {
  return IdentityBins()[IdentityBinIndex(top_identity)];
}

const std::vector<std::string> &SpeciesOrigins() {
  static const std::vector<std::string> origins = {"reference", "fake_model",
                                                   "variant"};
  return origins;
}

size_t SpeciesOriginIndex(const truth::TruthRow &row) {
  // A row with neither prefix, an empty made_from included, counts as a reference.
  if (row.made_from.compare(0, kFakePrefix.size(), kFakePrefix) == 0) return 1;
  if (row.made_from.compare(0, kVariantPrefix.size(), kVariantPrefix) == 0)
    return 2;
  return 0;
}

std::vector<ScoreLine> TallyScores(const std::vector<truth::TruthRow> &truth,
                                   const std::vector<ScoredRecord> &scored) {
  ScoreCounts all;
  // A std::map makes the segment lines come out in ascending segment count, listing only the
  // counts that occur.
  std::map<unsigned, ScoreCounts> by_segments;
  std::vector<ScoreCounts> by_identity(IdentityBins().size());
  std::vector<ScoreCounts> by_skew(truth::SkewBins().size());
  std::vector<ScoreCounts> by_origin(SpeciesOrigins().size());
  // A sequence of several samples is binned by its skew over all of them.
  const std::vector<std::optional<double>> skews = truth::PooledSkews(truth);
  for (const ScoredRecord &record : scored) {
    const truth::TruthRow &row = truth[record.row];
    all.Add(row.kind, record.verdict);
    by_segments[row.segments].Add(row.kind, record.verdict);
    // Species stop here and feed only the all, segments and origin lines. Chimeras never reach the
    // origin lines.
    if (row.kind != truth::TruthKind::kChimera) {
      by_origin[SpeciesOriginIndex(row)].Add(row.kind, record.verdict);
      continue;
    }
    by_identity[IdentityBinIndex(row.top_identity)].Add(row.kind,
                                                        record.verdict);
    const std::optional<double> &skew = skews[record.row];
    // A chimera without a pooled skew is left out of the skew lines but still counts under all,
    // segments and identity.
    if (skew) by_skew[truth::SkewBinIndex(*skew)].Add(row.kind, record.verdict);
  }
  // Every identity, skew and origin bin gets a line even when its counts are zero, so only the
  // segment lines vary from run to run.
  std::vector<ScoreLine> lines = {{"all", "all", all}};
  for (const auto &[segments, counts] : by_segments)
    lines.push_back({"segments", std::to_string(segments), counts});
  for (size_t i = 0; i < by_identity.size(); ++i)
    lines.push_back({"identity", IdentityBins()[i], by_identity[i]});
  for (size_t i = 0; i < by_skew.size(); ++i)
    lines.push_back({"skew", truth::SkewBins()[i], by_skew[i]});
  for (size_t i = 0; i < by_origin.size(); ++i)
    lines.push_back({"species", SpeciesOrigins()[i], by_origin[i]});
  return lines;
}

std::string FormatTsvTable(const std::vector<std::vector<std::string>> &table) {
  std::string text;
  for (const auto &fields : table) {
    for (size_t i = 0; i < fields.size(); ++i)
      text += (i == 0 ? "" : "\t") + fields[i];
    text += '\n';
  }
  return text;
}

std::string FormatAlignedTable(const std::vector<std::vector<std::string>> &table) {
  // The number of columns is taken from the header row. Each column is as wide as its longest
  // field, header included.
  const size_t columns = table.empty() ? 0 : table[0].size();
  std::vector<size_t> widths(columns, 0);
  for (const auto &fields : table)
    for (size_t i = 0; i < columns; ++i)
      widths[i] = std::max(widths[i], fields[i].size());
  // Names to the left, figures to the right, two spaces between columns.
  std::string text;
  for (const auto &fields : table) {
    std::string row;
    for (size_t i = 0; i < columns; ++i) {
      const std::string pad(widths[i] - fields[i].size(), ' ');
      if (i > 0) row += "  ";
      // The first kNameColumns fields are padded on the right and the rest on the left. For
      // example, "12" in a column of width 5 becomes "   12".
      row += i < kNameColumns ? fields[i] + pad : pad + fields[i];
    }
    text += row + '\n';
  }
  return text;
}

std::string FormatScoreTsv(const std::vector<ScoreLine> &lines) {
  return FormatTsvTable(ScoreRows(lines));
}

std::string FormatScoreText(const std::vector<ScoreLine> &lines) {
  return FormatAlignedTable(ScoreRows(lines));
}

}  // namespace score
