/*
 * Builds the HTML score report from a finished score. The score's lines are picked by their scope
 * string, and each picked line becomes one bin or category, in the order the lines come. The page
 * holds the identity rate figure, then the skew and model figures when they have bins, and the
 * segment bar chart. The species strip and the loss chart follow only when the score holds that
 * data, then the full table, all inside HtmlPage.
 */
#include "report/score_report.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "report/html_page.h"
#include "report/rate_figure.h"
#include "report/svg_chart.h"

namespace report {

namespace {

// NaN marks a value with nothing to divide by, matching the "NA" notes.
double Ratio(uint64_t num, uint64_t den) {
  return den == 0 ? std::nan("") : double(num) / double(den);
}

// The raw counts as data attributes, starting with a space so they can be appended inside a tag.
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
  // Both series grow in step with the categories: one value, one note and one attribute set for
  // each line of the scope.
  BarSeries sens{"sensitivity", {}, {}, {}}, prec{"precision", {}, {}, {}};
  for (const score::ScoreLine &line : lines) {
    if (line.scope != scope) continue;
    const score::ScoreCounts &c = line.counts;
    chart.categories.push_back(line.bin);
    sens.values.push_back(Ratio(c.tp, c.tp + c.fn));
    // The note shows the fraction itself: tp 8 and fn 2 give "8/10".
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
  // Four decimals, and "NA" when the denominator is zero.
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
    // F1 is 2tp / (2tp + fp + fn): tp 8, fp 2 and fn 2 give 16 / 20, shown as 0.8000.
    html += "<td class=\"num mono\">" + ratio(c.tp, c.tp + c.fn) +
            "</td><td class=\"num mono\">" + ratio(c.tp, c.tp + c.fp) +
            "</td><td class=\"num mono\">" +
            ratio(2 * c.tp, 2 * c.tp + c.fp + c.fn) + "</td></tr>\n";
  }
  return html + "</table>\n</section>\n";
}

// One scope's sensitivity, tp of tp + fn, bin by bin; empty bins kept, so
// that the axis is the same on every run.
RateFigure RateOf(const std::vector<score::ScoreLine> &lines, const std::string &scope,
                  const std::string &id, const std::string &title,
                  const std::string &x_title) {
  // Sensitivity as a rate with k = tp and n = tp + fn. A bin with no chimeras has n 0, so it has
  // no interval and is drawn empty.
  RateFigure figure;
  figure.id = id;
  figure.title = title;
  figure.caption = "Chimeras found over chimeras of the bin, with its Wilson 95% "
                   "interval; a bin of fewer than 10 chimeras is hollow and joined "
                   "to nothing, an empty bin left empty.";
  figure.x_title = x_title;
  figure.y_title = "sensitivity (%)";
  figure.what = "found";
  for (const score::ScoreLine &line : lines)
    if (line.scope == scope)
      figure.bins.push_back({line.bin, line.counts.tp, line.counts.tp + line.counts.fn});
  return figure;
}

// The thresholds' places on the skew bins, ranges on a log scale: 1.5 sits
// 0.58 of the way through "1-2".
std::vector<std::pair<double, std::string>> SkewMarks(const std::vector<RateBin> &bins) {
  std::vector<std::pair<double, std::string>> marks;
  for (const auto &[value, label] :
       std::vector<std::pair<double, std::string>>{{1.5, "1.5"}, {2, "2"}, {16, "16"}}) {
    for (size_t i = 0; i < bins.size(); ++i) {
      const std::string &name = bins[i].name;
      const size_t dash = name.find('-');
      if (dash != std::string::npos) {
        const double low = std::stod(name.substr(0, dash)),
                     high = std::stod(name.substr(dash + 1));
        if (low <= value && value < high)
          marks.push_back({double(i) + std::log(value / low) / std::log(high / low), label});
      } else if (name.rfind(">=", 0) == 0 && std::stod(name.substr(2)) == value) {
        marks.push_back({double(i), label});
      }
    }
  }
  return marks;
}

// What the pipeline did with the chimeras read, and the species it lost.
std::string LossFigure(const score::PipelineLoss &loss) {
  BarChart chart;
  chart.id = "fig-score-losses";
  chart.title = "What the pipeline lost";
  chart.caption = "Of the chimeras read: flagged by the pipeline's detector, missed by "
                  "it (unsure included), lost before it (filtered, or folded into a "
                  "neighbour by denoising); and the species lost before it.";
  chart.x_title = "records read";
  chart.y_title = "records";
  chart.categories = {"chimeras flagged", "chimeras missed", "chimeras lost", "species lost"};
  chart.series = {BarSeries{"records",
                            {double(loss.flagged), double(loss.missed),
                             double(loss.lost_chimeras), double(loss.lost_species)},
                            {},
                            {}}};
  return RenderBarChart(chart);
}

}  // namespace

std::string ScoreReportHtml(const score::FinishedScore &score) {
  const std::vector<score::ScoreLine> &lines = score.lines;
  std::string body = "<p id=\"score-heading\">" + HtmlEscape(score.heading) + "</p>\n";
  // The identity figure is always drawn, even with no bins; the skew and model figures only when
  // their scope has lines.
  body += RenderRateFigure(RateOf(lines, "identity", "fig-score-identity",
                                  "Sensitivity by top identity of the chimeras",
                                  "top identity of the chimera to its closest species (%)"));
  RateFigure skew = RateOf(lines, "skew", "fig-score-skew", "Sensitivity by skew",
                           "skew: the rarer parent's reads over the chimera's");
  skew.caption += " Marked where a de novo detector's line should step up: 1.5, "
                  "DADA2 consensus's minFoldParentOverAbundance; 2, --abskew of "
                  "--uchime2_denovo and DADA2 pooled's fold; 16, --abskew of "
                  "--uchime3_denovo.";
  // Marks are placed from the skew bins, so they follow whatever bin names the score used.
  skew.marks = SkewMarks(skew.bins);
  if (!skew.bins.empty()) body += RenderRateFigure(skew);
  const RateFigure model =
      RateOf(lines, "model", "fig-score-model", "Sensitivity by the chimeras' model",
             "whether a chimera can be rebuilt from sequences read more abundant");
  if (!model.bins.empty()) body += RenderRateFigure(model);
  body += ScopeFigure(lines, "segments", "fig-score-segments",
                      "By segment count", "segments (species: 1)");
  // The y title follows species_reads: real read counts, or abundances when there were none.
  if (!score.species.empty()) {
    std::vector<SpeciesPoint> species;
    for (const score::ReadSpecies &s : score.species)
      species.push_back({s.label, s.origin, s.reads, s.flagged});
    body += RenderSpeciesFigure("fig-score-species",
                                score.species_reads ? "reads (log scale)"
                                                    : "abundance (log scale)",
                                score::SpeciesOrigins(), species);
  }
  if (score.loss) body += LossFigure(*score.loss);
  // The full table comes last, after every figure.
  body += ScoreTable(lines);
  return HtmlPage("mivra score report", body);
}

}  // namespace report
