/*
 * Builds the --read_stats HTML page from one or more runs' figures. The page has a line naming
 * each run in its colour, the figures table converted from the TSV text of reads::FiguresTable,
 * and an inline SVG chart of quality by cycle for each of the two mates. A run's colour is picked
 * by its index modulo two, so the name spans and the chart lines match; a third run would share
 * the first run's colour. `names` is indexed alongside `runs` and must have an entry for each run.
 */
#include "app/read_stats_page.h"

#include <cstdio>

#include "report/html_page.h"
#include "report/svg_chart.h"

namespace app {

namespace {

// Chart size and inner margin, in SVG user units.
constexpr int kWidth = 640, kHeight = 220, kMargin = 36;
constexpr const char *kColours[] = {"#1f77b4", "#d62728"};

// Quality by cycle of one mate: each run's median as a line and its p10 to
// p90 band shaded, on the same axes.
std::string QualityChart(const std::vector<const reads::RunFigures *> &runs,
                         const std::vector<std::string> &names, int mate) {
  // The x axis spans the longest run's cycle count. A shorter run's lines end early rather than
  // being stretched.
  size_t cycles = 1;
  for (const reads::RunFigures *run : runs)
    cycles = std::max(cycles, run->mate[mate].by_cycle.size());
  auto px = [&](size_t x) {
    // Cycle 0 sits on the left margin and the longest run's last cycle on the right. For example,
    // with 251 cycles, x = 250 gives 36 + 250·568/250 = 604. The divisor falls back to 1 when
    // there is a single cycle.
    return kMargin + double(x) * (kWidth - 2 * kMargin) / double(cycles > 1 ? cycles - 1 : 1);
  };
  auto py = [&](double q) {
    // SVG y grows downward, so quality 0 lands on the bottom margin and reads::kMaxQuality on the
    // top margin.
    return kHeight - kMargin - q * (kHeight - 2 * kMargin) / double(reads::kMaxQuality);
  };
  char point[64];
  std::string svg = "<svg class=\"chart\" role=\"img\" viewBox=\"0 0 " +
                    std::to_string(kWidth) + " " + std::to_string(kHeight) +
                    "\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
                    std::to_string(kHeight) + "\">\n<title>R" +
                    std::to_string(mate + 1) + " quality by cycle</title>\n";
  // Gridlines every 10 quality units, labelled Q0, Q10 and so on, up to kMaxQuality.
  for (int q = 0; q <= reads::kMaxQuality; q += 10) {
    snprintf(point, sizeof point, "%.1f", py(q));
    svg += "<line x1=\"" + std::to_string(kMargin) + "\" x2=\"" +
           std::to_string(kWidth - kMargin) + "\" y1=\"" + point + "\" y2=\"" +
           point + "\" stroke=\"#ddd\"/><text x=\"4\" y=\"" + point +
           "\" font-size=\"10\">Q" + std::to_string(q) + "</text>\n";
  }
  for (size_t r = 0; r < runs.size(); ++r) {
    const auto &by_cycle = runs[r]->mate[mate].by_cycle;
    std::string band, line;
    for (size_t x = 0; x < by_cycle.size(); ++x) {
      // The band's upper edge (p90) is walked left to right, together with the median line.
      snprintf(point, sizeof point, "%.1f,%.1f ", px(x), py(by_cycle[x].p90));
      band += point;
      snprintf(point, sizeof point, "%.1f,%.1f ", px(x), py(by_cycle[x].p50));
      line += point;
    }
    // The band's lower edge (p10) is walked right to left, so the polygon's points trace one
    // closed outline. The `x-- > 0` form counts down to 0 without the unsigned index wrapping.
    for (size_t x = by_cycle.size(); x-- > 0;) {
      snprintf(point, sizeof point, "%.1f,%.1f ", px(x), py(by_cycle[x].p10));
      band += point;
    }
    const char *colour = kColours[r % 2];
    // The low fill-opacity keeps overlapping bands of two runs readable.
    svg += std::string("<polygon fill=\"") + colour +
           "\" fill-opacity=\"0.15\" stroke=\"none\" points=\"" + band + "\"/>\n";
    svg += std::string("<polyline fill=\"none\" stroke=\"") + colour +
           "\" stroke-width=\"1.5\" points=\"" + line + "\"><title>" +
           report::HtmlEscape(names[r]) + "</title></polyline>\n";
  }
  return svg + "</svg>\n";
}

// The TSV's rows as an HTML table.
std::string FiguresHtml(const std::string &tsv) {
  std::string html = "<table id=\"figures\">\n";
  size_t start = 0;
  bool head = true;
  // A final newline ends the loop without adding an empty row, because start then equals the size.
  while (start < tsv.size()) {
    const size_t end = tsv.find('\n', start);
    const std::string line = tsv.substr(start, end - start);
    // A last line without a newline has end == npos: the substr takes the rest, and start jumps to
    // the end.
    start = end == std::string::npos ? tsv.size() : end + 1;
    html += "<tr>";
    size_t cell = 0;
    // Cells are split on tabs, and the last cell has no tab after it. The first row and the first
    // cell of each row become header cells; the rest get the numeric class.
    for (bool first = true;; first = false) {
      const size_t tab = line.find('\t', cell);
      const std::string text = line.substr(cell, tab - cell);
      const char *tag = head || first ? "th" : "td";
      html += std::string("<") + tag + (head || first ? "" : " class=\"num mono\"") +
              ">" + report::HtmlEscape(text) + "</" + tag + ">";
      if (tab == std::string::npos) break;
      cell = tab + 1;
    }
    html += "</tr>\n";
    head = false;
  }
  return html + "</table>\n";
}

}  // namespace

std::string ReadStatsPage(const std::vector<const reads::RunFigures *> &runs,
                          const std::vector<std::string> &names) {
  std::string body = "<p>Reads of ";
  for (size_t r = 0; r < names.size(); ++r)
    body += (r ? " beside " : "") + std::string("<span style=\"color:") +
            kColours[r % 2] + "\">" + report::HtmlEscape(names[r]) + "</span>";
  body += "</p>\n<section id=\"figures-section\">\n<h2>Figures</h2>\n";
  body += "<p>Expected errors are the sum of 10^(-Q/10) over a read; the "
          "tutorial filter is DADA2's truncQ 2, truncLen 240,160, maxEE 2; "
          "autocorrelation is of a base's quality less its cycle's mean; "
          "true errors are measured where the mates overlap, against the "
          "other mate's top-quality bases (NA: too few bases).</p>\n";
  // The names go into the table builder too, which presumably makes them its column heads.
  body += FiguresHtml(reads::FiguresTable(runs, names)) + "</section>\n";
  for (int mate = 0; mate < 2; ++mate)
    body += "<section id=\"quality-r" + std::to_string(mate + 1) +
            "\">\n<h2>R" + std::to_string(mate + 1) +
            " quality by cycle (median, p10-p90 band)</h2>\n" +
            QualityChart(runs, names, mate) + "</section>\n";
  return report::HtmlPage("mivra read statistics", body);
}

}  // namespace app
