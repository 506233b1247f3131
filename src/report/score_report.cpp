#include "report/score_report.h"

#include <cmath>
#include <cstdio>

#include "report/html_page.h"
#include "report/svg_chart.h"

namespace report {

namespace {

double Ratio(uint64_t num, uint64_t den) {
  return den == 0 ? std::nan("") : double(num) / double(den);
}

std::string Counts(const score::ScoreCounts &c) {
  return " data-tp=\"" + std::to_string(c.tp) + "\" data-fp=\"" +
         std::to_string(c.fp) + "\" data-fn=\"" + std::to_string(c.fn) +
         "\" data-tn=\"" + std::to_string(c.tn) + "\"";
}

// Sensitivity (tp of tp+fn) and precision (tp of tp+fp) for the lines of
// one scope, the fraction written over each bar.
std::string ScopeFigure(const std::vector<score::ScoreLine> &lines,
                        const std::string &scope, const std::string &id,
                        const std::string &title, const std::string &x_title) {
  BarChart chart;
  chart.id = id;
  chart.title = title;
  chart.caption = "Sensitivity is tp / (tp + fn), precision tp / (tp + fp); "
                  "the fraction over each bar gives the counts. NA: nothing "
                  "to divide by.";
  chart.x_title = x_title;
  chart.y_title = "sensitivity, precision (%)";
  chart.ratio_axis = true;
  BarSeries sens{"sensitivity", {}, {}, {}}, prec{"precision", {}, {}, {}};
  for (const score::ScoreLine &line : lines) {
    if (line.scope != scope) continue;
    const score::ScoreCounts &c = line.counts;
    chart.categories.push_back(line.bin);
    sens.values.push_back(Ratio(c.tp, c.tp + c.fn));
    sens.notes.push_back(c.tp + c.fn ? std::to_string(c.tp) + "/" +
                                           std::to_string(c.tp + c.fn)
                                     : "NA");
    sens.attributes.push_back(Counts(c));
    prec.values.push_back(Ratio(c.tp, c.tp + c.fp));
    prec.notes.push_back(c.tp + c.fp ? std::to_string(c.tp) + "/" +
                                           std::to_string(c.tp + c.fp)
                                     : "NA");
    prec.attributes.push_back(Counts(c));
  }
  chart.series = {sens, prec};
  chart.extra_attributes = " data-scope=\"" + scope + "\"";
  return RenderBarChart(chart);
}

std::string ScoreTable(const std::vector<score::ScoreLine> &lines) {
  std::string html =
      "<section id=\"score\">\n<h2>Score table</h2>\n<table id=\"score-table\">\n"
      "<tr><th>scope</th><th>bin</th><th class=\"num\">tp</th><th class=\"num\">"
      "fp</th><th class=\"num\">fn</th><th class=\"num\">tn</th><th class=\""
      "num\">unsure</th><th class=\"num\">sensitivity</th><th class=\"num\">"
      "precision</th><th class=\"num\">f1</th></tr>\n";
  auto ratio = [](uint64_t n, uint64_t d) {
    if (d == 0) return std::string("NA");
    char text[32];
    snprintf(text, sizeof text, "%.4f", double(n) / double(d));  // as the TSV
    return std::string(text);
  };
  for (const score::ScoreLine &line : lines) {
    const score::ScoreCounts &c = line.counts;
    html += "<tr class=\"score-row\"><td>" + HtmlEscape(line.scope) + "</td><td>" +
            HtmlEscape(line.bin) + "</td>";
    for (uint64_t n : {c.tp, c.fp, c.fn, c.tn, c.unsure})
      html += "<td class=\"num mono\">" + std::to_string(n) + "</td>";
    html += "<td class=\"num mono\">" + ratio(c.tp, c.tp + c.fn) +
            "</td><td class=\"num mono\">" + ratio(c.tp, c.tp + c.fp) +
            "</td><td class=\"num mono\">" +
            ratio(2 * c.tp, 2 * c.tp + c.fp + c.fn) + "</td></tr>\n";
  }
  return html + "</table>\n</section>\n";
}

}  // namespace

std::string ScoreReportHtml(const std::vector<score::ScoreLine> &lines,
                            const std::string &heading) {
  std::string body = "<p id=\"score-heading\">" + HtmlEscape(heading) + "</p>\n";
  body += ScopeFigure(lines, "identity", "fig-score-identity",
                      "By top identity of the chimeras",
                      "top identity of the chimera to its closest species (%)");
  body += ScopeFigure(lines, "segments", "fig-score-segments",
                      "By segment count", "segments (species: 1)");
  // With --model_fold: could a de novo detector have rebuilt the sequence?
  for (const score::ScoreLine &line : lines)
    if (line.scope == "model") {
      body += ScopeFigure(lines, "model", "fig-score-model",
                          "By model: what a de novo detector could rebuild",
                          "model of the sequence from two more abundant ones");
      break;
    }
  body += ScoreTable(lines);
  return HtmlPage("mivra score report", body);
}

}  // namespace report
