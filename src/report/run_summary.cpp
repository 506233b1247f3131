/*
 * Turns a run's gathered stats into (name, value) summary rows and lays them out as aligned text.
 * RunSummaryRows picks which rows appear: the community and share rows depend on whether a
 * community was made, and the identity and read rows on whether accepted chimeras and read counts
 * exist. Breakdowns follow their count, padded so the counts line up. Rows with an empty name
 * continue the row above.
 */
#include "report/run_summary.h"

#include <algorithm>
#include <cstdio>

#include "score/score_table.h"

namespace report {

namespace {

std::string Number(uint64_t n) { return std::to_string(n); }

// With three significant digits, 0.000123 becomes "0.0123%" and 0.25 becomes "25%".
std::string Percent(double share) {
  char text[32];
  // Chimeras made late hold tiny abundances: significant digits, not decimals.
  snprintf(text, sizeof text, "%.3g%%", share * 100.0);
  return text;
}

// "2:80  3:14" for the segment counts that occur.
std::string SegmentCounts(const std::vector<ChimeraFacts> &chimeras) {
  const std::vector<uint64_t> counts = CountBySegments(chimeras);
  std::string text;
  for (size_t n = 0; n < counts.size(); ++n) {
    if (counts[n] == 0) continue;
    if (!text.empty()) text += "  ";
    text += Number(n) + ":" + Number(counts[n]);
  }
  return text;
}

// Unlike the segment counts, every identity bin is listed, zeros included, so the line has the
// same bins on every run.
std::string IdentityCounts(const std::vector<ChimeraFacts> &chimeras) {
  const std::vector<uint64_t> counts = CountByIdentityBin(chimeras);
  std::string text;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (i > 0) text += "  ";
    text += score::IdentityBins()[i] + ":" + Number(counts[i]);
  }
  return text;
}

// Count first, then the breakdown, so that the counts line up.
std::string CountWithDetail(uint64_t count, const std::string &detail) {
  std::string text = Number(count);
  if (detail.empty()) return text;
  text.resize(std::max<size_t>(text.size() + 2, 6), ' ');
  return text + detail;
}

std::string BySegments(const std::vector<ChimeraFacts> &chimeras) {
  // With no chimeras the row is a bare "0", with no empty breakdown after it.
  if (chimeras.empty()) return "0";
  return CountWithDetail(chimeras.size(), "by segments  " + SegmentCounts(chimeras));
}

// last_iteration is counted from zero, hence the + 1: a stop during the iteration numbered 4 reads
// "iteration 5 of ...".
std::string StopText(const RunStats &stats) {
  if (stats.end == RunEnd::kCompleted)
    return Number(stats.iterations_asked) + " of " +
           Number(stats.iterations_asked) + " iterations done";
  return "accept limit (--mivra_acc " + Number(stats.settings.params.Accept.AcceptLimit) +
         ") reached in iteration " + Number(stats.last_iteration + 1) +
         " of " + Number(stats.iterations_asked);
}

// Kinds with no rejects are left out of the breakdown.
std::string RejectText(const RejectCounts &r) {
  const std::pair<const char *, uint64_t> kinds[] = {
      {"same segment", r.same_segment},   {"top 100%", r.top100},
      {"word mismatch", r.word_mismatch}, {"second parent", r.second_parent},
      {"abundance", r.abundance},         {"empty segment", r.empty_segment}};
  std::string detail;
  for (const auto &[name, count] : kinds) {
    if (count == 0) continue;
    if (!detail.empty()) detail += ", ";
    detail += std::string(name) + " " + Number(count);
  }
  return CountWithDetail(r.Total(), detail);
}

// Read counts are indexed like the community, with the species first. Reads {90, 10} with 1
// species give "10% of the 100 reads".
void AddReadShare(const RunStats &stats, SummaryRows &rows) {
  if (!stats.reads) return;
  uint64_t all = 0, chimeras = 0;
  for (size_t i = 0; i < stats.reads->size(); ++i) {
    all += (*stats.reads)[i];
    if (i >= stats.species) chimeras += (*stats.reads)[i];
  }
  rows.push_back({"", Percent(all ? double(chimeras) / double(all) : 0.0) +
                          " of the " + Number(all) + " reads"});
}

}  // namespace

SummaryRows RunSummaryRows(const RunStats &stats) {
  SummaryRows rows;
  rows.push_back({"Species", Number(stats.species)});
  rows.push_back({"Run", StopText(stats)});
  // An empty community means the run stopped at the accept limit, so only the number of chimeras
  // joined so far is given.
  if (stats.community.empty())
    rows.push_back({"Community chimeras",
                    Number(stats.joined.size()) +
                        " joined before the stop (--output left empty)"});
  else
    rows.push_back({"Community chimeras", BySegments(stats.joined)});
  rows.push_back({"Accepted chimeras", BySegments(stats.accepted)});
  if (!stats.accepted.empty()) {
    // Under the segment counts of the line above.
    const size_t indent = CountWithDetail(stats.accepted.size(), "-").size() - 1;
    rows.push_back({"", std::string(indent, ' ') + "by identity  " +
                            IdentityCounts(stats.accepted)});
  }
  rows.push_back({"Rejected attempts", RejectText(stats.rejects)});
  // Shares need the final community, so they are left out when the run stopped early.
  if (!stats.community.empty()) {
    rows.push_back({"Chimera share",
                    Percent(ChimeraAbundanceShare(stats)) +
                        " of the community's abundance"});
    AddReadShare(stats, rows);
  }
  return rows;
}

// Every name is padded to the longest name plus 2, so continuation rows (empty names) start their
// value in the same column.
std::string FormatRunSummary(const RunStats &stats) {
  const SummaryRows rows = RunSummaryRows(stats);
  size_t width = 0;
  for (const auto &row : rows) width = std::max(width, row.first.size());
  std::string text = "\nSummary\n";
  for (const auto &[name, value] : rows)
    text += "  " + name + std::string(width + 2 - name.size(), ' ') + value + "\n";
  return text;
}

}  // namespace report
