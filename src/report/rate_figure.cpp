/*
 * Draws two kinds of SVG chart, each wrapped in an HTML figure with a caption: a rate per bin with
 * its Wilson 95% interval as a whisker, and a log-scale strip plot of species by origin. Both
 * share one fixed 760 by 300 canvas whose plot area is inset by the margins. Each figure is built
 * as one string in a set order: Open, then grid lines and marks, then the data, then Close with
 * the axis titles. Circles are gathered apart and appended after the other shapes so that they
 * draw on top. Counts and bounds also go into data attributes, next to the drawn shapes.
 */
#include "report/rate_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/svg_chart.h"

namespace report {

namespace {

constexpr double kWidth = 760, kHeight = 300;
constexpr double kLeft = 70, kRight = 20, kTop = 34, kBottom = 56;
// Plot area: 760 less the 70 and 20 side margins gives 670 wide; 300 less 34 and 56 gives 210
// high.
constexpr double kPlotW = kWidth - kLeft - kRight;
constexpr double kPlotH = kHeight - kTop - kBottom;
// The two-sided 95% quantile of the standard normal distribution.
constexpr double kZ95 = 1.959964;
const char kRateColour[] = "#0072B2";   // Okabe and Ito's blue
const char kFlagColour[] = "#D55E00";   // and vermillion

std::string Num(double v) { return ShortNumber(v, 2); }

// Fixed decimals, for data attributes and tooltips that should read alike across points, where Num
// is used for coordinates.
std::string Fixed(double v, int decimals) {
  char text[32];
  snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// The text is escaped but `extra` is pasted as it stands, so callers pass it as attribute text
// that begins with a space.
std::string Text(double x, double y, const std::string &text,
                 const std::string &extra = "") {
  return "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\"" + extra + ">" +
         HtmlEscape(text) + "</text>\n";
}

std::string Line(const std::string &cls, double x1, double y1, double x2, double y2,
                 const std::string &extra = "") {
  return "<line class=\"" + cls + "\" x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) +
         "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) + "\"" + extra + "/>\n";
}

// Leaves the figure and svg elements open for Close to end; the title is escaped both in the
// heading and in the aria-label, while id and attributes go in as given.
std::string Open(const std::string &id, const std::string &title,
                 const std::string &caption, const std::string &attributes) {
  return "<figure id=\"" + id + "\" class=\"chart\"" + attributes +
         ">\n<figcaption><h2>" + HtmlEscape(title) + "</h2><p>" +
         HtmlEscape(caption) + "</p></figcaption>\n<svg xmlns=\"http://www.w3.org/"
         "2000/svg\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(kHeight) +
         "\" width=\"" + Num(kWidth) + "\" height=\"" + Num(kHeight) +
         "\" role=\"img\" aria-label=\"" + HtmlEscape(title) + "\">\n";
}

// The x title is centred under the plot area, 8 above the bottom edge; the y title is turned -90
// degrees about a point 16 from the left, halfway down the plot.
std::string Close(const std::string &x_title, const std::string &y_title) {
  return Text(kLeft + kPlotW / 2, kHeight - 8, x_title, " class=\"x-title\"") +
         "<text class=\"y-title\" transform=\"translate(16 " + Num(kTop + kPlotH / 2) +
         ") rotate(-90)\">" + HtmlEscape(y_title) + "</text>\n</svg>\n</figure>\n";
}

}  // namespace

// Wilson score interval: the centre is pulled towards one half and the width grows as n shrinks.
// For k 5 of n 10: p 0.5, z2 about 3.8415, scale about 1.384, centre 0.5 and half about 0.263,
// giving about 0.237 to 0.763.
std::optional<std::pair<double, double>> WilsonInterval(uint64_t k, uint64_t n) {
  if (n == 0) return std::nullopt;
  const double trials = double(n), p = double(k) / trials;
  const double z2 = kZ95 * kZ95, scale = 1 + z2 / trials;
  const double centre = (p + z2 / (2 * trials)) / scale;
  const double half = kZ95 / scale * std::sqrt(p * (1 - p) / trials + z2 / (4 * trials * trials));
  // Clamped to [0, 1] so whiskers never leave the plot.
  return std::make_pair(std::max(0.0, centre - half), std::min(1.0, centre + half));
}

std::string RenderRateFigure(const RateFigure &figure) {
  // Width per bin; the floor of 1 keeps a figure with no bins from dividing by zero. With 5 bins a
  // bin is 134 wide.
  const double step = kPlotW / double(std::max<size_t>(1, figure.bins.size()));
  // Positions are in bin units: 0 is the left edge of the first bin, and bin i is centred at i +
  // 0.5.
  const auto x_of = [&](double at) { return kLeft + step * at; };
  // A rate of 0 sits at the plot's bottom (244), a rate of 1 at its top (34).
  const auto y_of = [](double v) { return kTop + kPlotH * (1 - v); };
  std::string svg = Open(figure.id, figure.title, figure.caption,
                         " data-series=\"1\"");
  // Five grid lines at 0, 25, 50, 75 and 100 percent, each labelled just left of the plot.
  for (int tick = 0; tick <= 4; ++tick) {
    const double y = y_of(tick / 4.0);
    svg += Line("grid", kLeft, y, kLeft + kPlotW, y);
    svg += Text(kLeft - 6, y + 4, std::to_string(tick * 25), " class=\"ytick\"");
  }
  // Each mark's dashed line starts 8 above the plot so that its label, at kTop - 11, sits just
  // over it.
  for (const auto &[at, label] : figure.marks) {
    svg += Line("threshold", x_of(at), kTop - 8, x_of(at), kTop + kPlotH,
                " data-at=\"" + Fixed(at, 3) + "\" stroke=\"#777\" stroke-dasharray=\"3 3\"");
    svg += Text(x_of(at), kTop - 11, label, " class=\"note\"");
  }
  std::string points;
  // The previous bin's point, when it was drawn solid.
  bool joinable = false;
  double last_x = 0, last_y = 0;
  for (size_t i = 0; i < figure.bins.size(); ++i) {
    const RateBin &bin = figure.bins[i];
    const double x = x_of(double(i) + 0.5);
    svg += Text(x, kTop + kPlotH + 16, bin.name, " class=\"xlabel\"");
    const auto interval = WilsonInterval(bin.k, bin.n);
    // An empty bin (n 0) gets only its x label; clearing joinable keeps the next point from being
    // joined across the gap.
    if (!interval) {
      joinable = false;
      continue;
    }
    const double rate = double(bin.k) / double(bin.n), y = y_of(rate);
    const bool few = bin.n < kFewInBin;
    svg += Line("interval", x, y_of(interval->first), x, y_of(interval->second),
                " data-bin=\"" + HtmlEscape(bin.name) + "\" stroke=\"" + kRateColour +
                    "\" stroke-width=\"1.5\"");
    // A join needs both this bin and the one before it solid, so a hollow bin is joined on neither
    // side. Bins of n 20, 5 and 30 give no join at all.
    if (!few && joinable)
      svg += Line("join", last_x, last_y, x, y,
                  std::string(" stroke=\"") + kRateColour + "\" stroke-width=\"1.5\"");
    joinable = !few;
    // Kept for hollow bins too; only read when joinable says the previous point was solid.
    last_x = x;
    last_y = y;
    // A bin with few trials gets a white fill and the extra "hollow" class. Its tooltip reads like
    // "a: 3 of 12 found (0.250, 95% 0.089-0.532)".
    points += "<circle class=\"point" + std::string(few ? " hollow" : "") +
              "\" cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" r=\"5\" style=\"fill:" +
              (few ? "#ffffff" : kRateColour) + ";stroke:" + kRateColour +
              ";stroke-width:1.5\" data-bin=\"" + HtmlEscape(bin.name) +
              "\" data-k=\"" + std::to_string(bin.k) + "\" data-n=\"" +
              std::to_string(bin.n) + "\" data-low=\"" + Fixed(interval->first, 4) +
              "\" data-high=\"" + Fixed(interval->second, 4) + "\"><title>" +
              HtmlEscape(bin.name + ": " + std::to_string(bin.k) + " of " +
                         std::to_string(bin.n) + " " + figure.what + " (" +
                         Fixed(rate, 3) + ", 95% " + Fixed(interval->first, 3) + "-" +
                         Fixed(interval->second, 3) + ")") +
              "</title></circle>\n";
  }
  return svg + points + Close(figure.x_title, figure.y_title);
}

std::string RenderSpeciesFigure(const std::string &id, const std::string &y_title,
                                const std::vector<std::string> &origins,
                                const std::vector<SpeciesPoint> &species) {
  // With no species the axis spans one decade, 1e0 to 1e1.
  double lo = 0, hi = 1;
  if (!species.empty()) {
    const auto [least, most] = std::minmax_element(
        species.begin(), species.end(),
        [](const SpeciesPoint &a, const SpeciesPoint &b) { return a.reads < b.reads; });
    // Whole decades that cover every point. Reads from 3 to 4500 give lo 0 and hi 4, so 1e0 to
    // 1e4. If all reads are 100, hi is raised to 3 so that hi - lo is never zero. Reads must be >
    // 0, or log10 gives no finite value.
    lo = std::floor(std::log10(least->reads));
    hi = std::max(lo + 1, std::ceil(std::log10(most->reads)));
  }
  // Maps reads on a log scale: 10^lo at the plot's bottom, 10^hi at its top.
  const auto y_of = [&](double v) {
    return kTop + kPlotH - (std::log10(v) - lo) / (hi - lo) * kPlotH;
  };
  // Counted over every species, including any whose origin is not in `origins` and so is never
  // drawn.
  size_t flagged = 0;
  for (const SpeciesPoint &s : species) flagged += s.flagged;
  std::string svg = Open(id, "False positives: the species flagged, by origin and reads",
                         "Every species the detector read, by where it came from and "
                         "how many reads it had; the flagged ones (false positives) "
                         "large and coloured. Hover a point for its label.",
                         " data-flagged=\"" + std::to_string(flagged) + "\"");
  // One grid line per decade, labelled "1e0", "1e1" and so on.
  for (int d = 0; d <= int(hi - lo); ++d) {
    const double y = y_of(std::pow(10.0, lo + d));
    svg += Line("grid", kLeft, y, kLeft + kPlotW, y);
    svg += Text(kLeft - 6, y + 4, "1e" + std::to_string(int(lo) + d), " class=\"ytick\"");
  }
  // One strip per origin, each the same width; the floor of 1 guards against an empty origin list.
  const double step = kPlotW / double(std::max<size_t>(1, origins.size()));
  std::string marks;
  for (size_t o = 0; o < origins.size(); ++o) {
    size_t read = 0, flagged_here = 0;
    for (const SpeciesPoint &s : species) {
      if (s.origin != origins[o]) continue;
      // Spread within the strip by order, the same on every run.
      const double x = kLeft + step * (o + 0.5) + step * 0.35 * (double(read % 17) / 8.0 - 1);
      ++read;
      flagged_here += s.flagged;
      const std::string circle =
          "<circle class=\"point " + std::string(s.flagged ? "fp" : "tn") + "\" cx=\"" +
          Num(x) + "\" cy=\"" + Num(y_of(s.reads)) + "\" r=\"" + (s.flagged ? "4.5" : "2.5") +
          "\" fill=\"" + (s.flagged ? kFlagColour : "#aaaaaa") + "\" data-origin=\"" +
          HtmlEscape(s.origin) + "\" data-reads=\"" + ShortNumber(s.reads, 6) + "\"><title>" +
          HtmlEscape(s.label + ": " + ShortNumber(s.reads, 6) + " " +
                     (s.flagged ? "flagged as a chimera" : "kept")) +
          "</title></circle>\n";
      // The flagged drawn last, above the others.
      if (s.flagged) marks += circle; else svg += circle;
    }
    // Each strip's label gives its own tally, such as "origin: 2 of 40 flagged".
    svg += Text(kLeft + step * (o + 0.5), kTop + kPlotH + 16,
                origins[o] + ": " + std::to_string(flagged_here) + " of " +
                    std::to_string(read) + " flagged",
                " class=\"xlabel\"");
  }
  // The flagged circles go after all strips so that they draw above the grey ones.
  return svg + marks + Close("origin of the species", y_title);
}

}  // namespace report
