/*
 * Builds the HTML page of a simulation run: a summary table, three histograms that set the written
 * community's chimeras beside the accepted ones, then a rank-abundance chart (or a note when the
 * community is empty), then the options. Each histogram first scans both chimera sets to size its
 * bins. It then fills a BarChart with categories and two CountSeries, each filled by that figure's
 * binning lambda, and passes it to RenderBarChart. Every figure reads WrittenCommunity instead of
 * stats.joined, so a run ended at the accept limit draws no community chimeras.
 */
#include "report/sim_report.h"

#include <algorithm>
#include <cmath>

#include "report/html_page.h"
#include "report/run_summary.h"
#include "report/svg_chart.h"

namespace report {

namespace {

const char *const kCommunity = "community";
const char *const kAccepted = "accepted";

// Equal or reversed bounds count as no window at all.
bool HasAcceptWindow(const AcceptWindow &accept) {
  return accept.IdentityLow < accept.IdentityHigh;
}

std::string Range(unsigned lo, unsigned hi) {
  return std::to_string(lo) + "-" + std::to_string(hi);
}

// Values counted into bins; `bin_of` gives the bin of one chimera's value.
// The chimeras of the written community. A run stopped by the accept limit
// leaves --output empty: the chimeras that had joined before the stop are
// in no file, so the figures do not draw them.
const std::vector<ChimeraFacts> &WrittenCommunity(const RunStats &stats) {
  // Static, so the returned reference stays valid after the call.
  static const std::vector<ChimeraFacts> none;
  return stats.end == RunEnd::kAcceptLimit ? none : stats.joined;
}

// bin_of does the counting itself, so one chimera may add to several bins (one per breakpoint) or
// to none (fewer than two segments).
template <typename BinOf>
BarSeries CountSeries(const std::string &name,
                      const std::vector<ChimeraFacts> &chimeras, size_t bins,
                      BinOf bin_of) {
  BarSeries series{name, std::vector<double>(bins, 0.0), {}, {}};
  for (const ChimeraFacts &c : chimeras) bin_of(c, series.values);
  // A count is written above its bar only when it is nonzero and there are at most 30 bins. An
  // empty note draws no text.
  for (double v : series.values)
    series.notes.push_back(v > 0 && bins <= 30 ? ShortNumber(v, 0) : "");
  return series;
}

// The lowest top identity over both sets, and the accept window's lower bound clamped at 0, fix
// where the first bin starts.
std::string IdentityFigure(const RunStats &stats) {
  double lowest = 100.0;
  for (const auto *set : {&WrittenCommunity(stats), &stats.accepted})
    for (const ChimeraFacts &c : *set) lowest = std::min(lowest, c.top);
  const AcceptWindow &accept = stats.settings.params.Accept;
  if (HasAcceptWindow(accept))
    lowest = std::min(lowest, std::max(0.0, accept.IdentityLow));
  const unsigned width = IdentityBinWidth(lowest);
  // Rounded down to a multiple of the width and clamped to 0..99, so there is at least one bin.
  // For example, lowest 63.4 gives width 2, floor 63, and low 62.
  const unsigned low =
      unsigned(std::clamp(std::floor(lowest), 0.0, 99.0)) / width * width;
  // Ceiling division. With low 62 and width 2, (38 + 1) / 2 = 19 bins, the last one 98-100.
  const size_t bins = (100 - low + width - 1) / width;
  BarChart chart;
  chart.id = "fig-identity";
  chart.title = "Top identity of the chimeras";
  chart.caption =
      "Percent identity of each chimera to its closest species, in bins of " +
      std::to_string(width) + "%, labelled by their lower end (a bin holds its lower "
      "end; the last one also holds 100%). The shaded range is the accept window.";
  chart.x_title = "top identity (%)";
  chart.y_title = "chimeras";
  for (size_t b = 0; b < bins; ++b) {
    chart.categories.push_back(Range(low + unsigned(b) * width,
                                     low + unsigned(b + 1) * width));
    chart.tick_labels.push_back(std::to_string(low + unsigned(b) * width));
  }
  auto bin_of = [&](const ChimeraFacts &c, std::vector<double> &v) {
    // Values are never below low. An identity of exactly 100 gives floor(38 / 2) = 19, which the
    // clamp moves into the last bin, 18.
    const double b = std::floor((c.top - low) / width);
    ++v[size_t(std::clamp(b, 0.0, double(bins - 1)))];
  };
  chart.series = {CountSeries(kCommunity, WrittenCommunity(stats), bins, bin_of),
                  CountSeries(kAccepted, stats.accepted, bins, bin_of)};
  if (HasAcceptWindow(accept)) {
    // The band is in category units. With low 62, width 2 and a 70-85 window, it runs from 4 to
    // 11.5. RenderBarChart clamps it to the chart.
    chart.band = {(accept.IdentityLow - low) / width,
                  (accept.IdentityHigh - low) / width};
    chart.band_label = "accept window " + ShortNumber(accept.IdentityLow, 3) +
                       "-" + ShortNumber(accept.IdentityHigh, 3) + "%";
  } else {
    chart.caption += " This run had no accept window.";
  }
  // The bin origin and width travel with the figure, so the bins can be recomputed from the data-
  // attributes.
  chart.extra_attributes = " data-bin-low=\"" + std::to_string(low) +
                           "\" data-bin-width=\"" + std::to_string(width) + "\"";
  return RenderBarChart(chart);
}

std::string SegmentsFigure(const RunStats &stats) {
  // Starting at 2 keeps at least the category "2" when no chimera exists. The categories are
  // 2..most, which is most - 1 bins.
  size_t most = 2;
  for (const auto *set : {&WrittenCommunity(stats), &stats.accepted})
    for (const ChimeraFacts &c : *set) most = std::max<size_t>(most, c.segments);
  BarChart chart;
  chart.id = "fig-segments";
  chart.title = "Segments per chimera";
  chart.caption = "Chimeras by the number of species segments they join.";
  chart.x_title = "segments";
  chart.y_title = "chimeras";
  for (size_t n = 2; n <= most; ++n) chart.categories.push_back(std::to_string(n));
  auto bin_of = [](const ChimeraFacts &c, std::vector<double> &v) {
    // Chimeras with fewer than two segments are counted nowhere.
    if (c.segments >= 2) ++v[c.segments - 2];
  };
  chart.series = {CountSeries(kCommunity, WrittenCommunity(stats), most - 1, bin_of),
                  CountSeries(kAccepted, stats.accepted, most - 1, bin_of)};
  return RenderBarChart(chart);
}

std::string BreakpointsFigure(const RunStats &stats) {
  // Starting at one bin's length keeps at least one bin. A longest chimera of 1450 nt gives
  // ceil(1450 / 100) = 15 bins, 0-100 through 1400-1500.
  unsigned longest = kBreakpointBin;
  for (const auto *set : {&WrittenCommunity(stats), &stats.accepted})
    for (const ChimeraFacts &c : *set) longest = std::max(longest, c.length);
  const size_t bins = (longest + kBreakpointBin - 1) / kBreakpointBin;
  BarChart chart;
  chart.id = "fig-breakpoints";
  chart.title = "Where the breakpoints fall";
  chart.caption = "Position in the chimera where each segment after the "
                  "first begins, in bins of " +
                  std::to_string(kBreakpointBin) + " nt from the 5' end, labelled by their first position.";
  chart.x_title = "breakpoint position in the chimera (nt)";
  chart.y_title = "breakpoints";
  for (size_t b = 0; b < bins; ++b) {
    chart.categories.push_back(Range(unsigned(b) * kBreakpointBin,
                                     unsigned(b + 1) * kBreakpointBin));
    chart.tick_labels.push_back(std::to_string(b * kBreakpointBin));
  }
  auto bin_of = [](const ChimeraFacts &c, std::vector<double> &v) {
    for (unsigned p : c.breakpoints)
      ++v[std::min<size_t>(p / kBreakpointBin, v.size() - 1)];
  };
  chart.series = {CountSeries(kCommunity, WrittenCommunity(stats), bins, bin_of),
                  CountSeries(kAccepted, stats.accepted, bins, bin_of)};
  chart.extra_attributes =
      " data-bin-width=\"" + std::to_string(kBreakpointBin) + "\"";
  return RenderBarChart(chart);
}

std::string RankFigure(const RunStats &stats) {
  std::vector<RankPoint> points;
  double total = 0;
  for (const CommunityMember &m : stats.community)
    if (m.abundance > 0) {
      points.push_back({m.chimera, m.abundance});
      total += m.abundance;
    }
  std::string caption =
      "Every record of --output by the abundance the run used (the truth "
      "table's sim_abundance), "
      "most abundant first; species and chimeras marked apart.";
  // Reads are drawn in proportion to abundance: below total / depth a
  // record expects less than one read.
  std::optional<double> floor;
  uint64_t depth = 0;
  // Depth is the sum of all counts in stats.reads, and stays 0 when there are none.
  if (stats.reads)
    for (uint64_t r : *stats.reads) depth += r;
  if (depth > 0 && total > 0) {
    // For example, a total abundance of 1.0 over 50000 reads puts the line at 2e-5.
    floor = total / double(depth);
    caption += " The dashed line is where the reads stop: below it a record "
               "expects less than one of the run's " + std::to_string(depth) + " reads.";
  }
  return RenderRankChart("fig-rank", "Rank abundance of the community", caption,
                         points, floor, "1 read expected");
}

}  // namespace

unsigned IdentityBinWidth(double lowest_top) {
  const double range = 100.0 - lowest_top;
  // For example, lowest 45 gives a range of 55 and bins of 2%. Lowest 50 or below gives 5%.
  return range <= 30 ? 1 : range <= 60 ? 2 : 5;
}

std::string SimulationReportHtml(const RunStats &stats) {
  std::string body = "<section id=\"summary\">\n<h2>Summary</h2>\n" +
                     SummaryTable("summary-table", RunSummaryRows(stats)) +
                     "</section>\n";
  body += IdentityFigure(stats) + SegmentsFigure(stats) + BreakpointsFigure(stats);
  // An empty community gets a paragraph in place of the rank chart, which would have no points.
  if (stats.community.empty())
    body += "<p id=\"no-community\">The run stopped at the accept limit "
            "before the community was finished: no rank-abundance curve.</p>\n";
  else
    body += RankFigure(stats);
  body += OptionsSection(stats.settings);
  return HtmlPage("mivra simulation report", body);
}

}  // namespace report
