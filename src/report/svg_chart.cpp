/*
 * Renders bar charts and log-scale rank charts as inline SVG inside <figure> elements, building
 * all markup by string concatenation over a fixed plot geometry. RenderBarChart finds the largest
 * non-NaN value and rounds the y axis up to a multiple of NiceStep, or fixes it at 1 on a ratio
 * axis. It then emits the optional band, the gridlines, the bars in category-then-series order,
 * thinned x labels and the axes. RenderRankChart sorts its points largest first and places them on
 * a log10 axis spanning whole decades. Coordinates pass through ShortNumber; names, titles and
 * labels pass through HtmlEscape.
 */
#include "report/svg_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace report {

namespace {

// Plot geometry in SVG user units.
constexpr double kWidth = 760, kHeight = 320;
// The margins leave a plot area of 670 by 220 units, with its origin at (70, 250) in SVG
// coordinates.
constexpr double kLeft = 70, kRight = 20, kTop = 30, kBottom = 70;
constexpr double kPlotW = kWidth - kLeft - kRight;
constexpr double kPlotH = kHeight - kTop - kBottom;
// Room for one letter of an axis label, and the widest bar.
constexpr double kLetterWidth = 7.5;
constexpr double kMaxBarWidth = 60;

// Coordinates are written with at most two decimals and no trailing zeros.
std::string Num(double v) { return ShortNumber(v, 2); }

// Ratios as the score TSV writes them.
std::string Fixed4(double v) {
  char text[32];
  snprintf(text, sizeof text, "%.4f", v);
  return text;
}

// Abundances span many decades: significant digits, not decimals.
std::string Sig(double v) {
  char text[32];
  snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// 1, 2 or 5 times a power of ten, giving about five steps up to `top`.
double NiceStep(double top) {
  // For example, top 37 gives raw 7.4 and power 1; 1, 2 and 5 fall short, so the step is 10. Top
  // 0.6 gives 0.2, which is raised to 1, so steps are never below 1.
  if (top <= 0) return 1;
  const double raw = top / 5;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= raw) return std::max(1.0, m * power);
  return std::max(1.0, 10 * power);
}

// The width and height equal the viewBox, so one user unit is drawn as one unit of the page.
std::string SvgOpen(const std::string &title) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         Num(kWidth) + " " + Num(kHeight) + "\" width=\"" + Num(kWidth) +
         "\" height=\"" + Num(kHeight) + "\" role=\"img\" aria-label=\"" +
         HtmlEscape(title) + "\">\n";
}

std::string Text(const std::string &cls, double x, double y,
                 const std::string &text, const std::string &extra = "") {
  return "<text class=\"" + cls + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) +
         "\"" + extra + ">" + HtmlEscape(text) + "</text>\n";
}

std::string Line(const std::string &cls, double x1, double y1, double x2,
                 double y2) {
  return "<line class=\"" + cls + "\" x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) +
         "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) + "\"/>\n";
}

// The x title is centred under the plot. The y title is rotated -90 degrees about its own anchor
// point.
std::string AxisTitles(const std::string &x_title, const std::string &y_title) {
  std::string svg = Text("axis-title x-title", kLeft + kPlotW / 2,
                         kHeight - 12, x_title);
  const double y = kTop + kPlotH / 2;
  svg += Text("axis-title y-title", 16, y, y_title,
              " transform=\"rotate(-90 16 " + Num(y) + ")\"");
  svg += Line("axis", kLeft, kTop, kLeft, kTop + kPlotH);
  svg += Line("axis", kLeft, kTop + kPlotH, kLeft + kPlotW, kTop + kPlotH);
  return svg;
}

// Swatch class sN matches the bars' class sN of the same series. Each entry advances by 28 plus
// 7.5 per character of its name.
std::string Legend(const std::vector<BarSeries> &series) {
  std::string svg;
  double x = kLeft + 10;
  for (size_t s = 0; s < series.size(); ++s) {
    svg += "<rect class=\"swatch s" + std::to_string(s) + "\" x=\"" + Num(x) +
           "\" y=\"8\" width=\"12\" height=\"12\"/>\n";
    svg += Text("legend", x + 16, 18, series[s].name);
    x += 28 + 7.5 * double(series[s].name.size());
  }
  return svg;
}

std::string YTicks(double top, bool ratio) {
  // A ratio axis runs in quarter steps, 0% to 100% when top is 1. top must be positive, which
  // RenderBarChart ensures.
  const double step = ratio ? 0.25 : NiceStep(top);
  std::string svg;
  // The 1e-9 slack lets the accumulated sum still reach top despite rounding.
  for (double v = 0; v <= top + 1e-9; v += step) {
    const double y = kTop + kPlotH - v / top * kPlotH;
    svg += Line("grid", kLeft, y, kLeft + kPlotW, y);
    svg += Text("ytick", kLeft - 6, y + 4,
                ratio ? ShortNumber(v * 100, 0) + "%" : ShortNumber(v, 0));
  }
  return svg;
}

// A category's bars share 80% of its band, at most 60 units each, side by side about its centre.
// With 13 categories the band is about 51.5, and two series are 20.6 wide each. c must index
// values, categories and any non-empty notes or attributes.
std::string BarRect(const BarChart &chart, size_t s, size_t c, double top,
                    double band_w) {
  const BarSeries &series = chart.series[s];
  const double value = series.values[c];
  const bool na = std::isnan(value);
  const double n = double(chart.series.size());
  const double w = std::min(kMaxBarWidth, band_w * 0.8 / n);
  const double x = kLeft + band_w * (double(c) + 0.5) + w * (double(s) - n / 2);
  const double h = na ? 0 : value / top * kPlotH;
  const double y = kTop + kPlotH - h;
  // A NaN bar has zero height and shows "NA". Ratio values show four decimals, others a whole
  // number.
  const std::string shown = na ? "NA"
                            : chart.ratio_axis ? Fixed4(value)
                                               : ShortNumber(value, 0);
  std::string svg = "<rect class=\"bar s" + std::to_string(s) +
                    "\" data-series=\"" + HtmlEscape(series.name) +
                    "\" data-bin=\"" + HtmlEscape(chart.categories[c]) +
                    "\" data-value=\"" + shown + "\"" +
                    (series.attributes.empty() ? "" : series.attributes[c]) +
                    " x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" +
                    Num(w) + "\" height=\"" + Num(h) + "\"><title>" +
                    HtmlEscape(series.name + ", " + chart.categories[c] + ": " +
                               shown) +
                    "</title></rect>\n";
  // An empty notes vector or an empty entry draws no text.
  const std::string note = series.notes.empty() ? "" : series.notes[c];
  if (!note.empty())
    svg += Text("note", x + w / 2, y - 4, note);
  return svg;
}

}  // namespace

// Single quotes are left as they are, so every attribute built here is written in double quotes.
std::string HtmlEscape(const std::string &text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Zeros are trimmed only after a decimal point, so with 0 decimals "100" stays "100". For example,
// (2.50, 2) gives "2.5" and (3, 2) gives "3".
std::string ShortNumber(double value, int decimals) {
  char text[64];
  snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // A small negative that rounds to zero prints "-0"; it is shown as "0".
  return s == "-0" ? "0" : s;
}

std::string RenderBarChart(const BarChart &chart) {
  const size_t cats = chart.categories.size();
  double max = 0;
  for (const BarSeries &s : chart.series)
    for (double v : s.values)
      if (!std::isnan(v)) max = std::max(max, v);
  // For example, a largest value of 37 gives step 10 and top 40. All zeros give step 1 and top 1,
  // so ticks never divide by zero.
  double top = 1;
  if (!chart.ratio_axis) {
    const double step = NiceStep(max);
    top = std::max(step, std::ceil(max / step) * step);
  }
  // With no categories the full width is used, which avoids a division by zero.
  const double band_w = cats ? kPlotW / double(cats) : kPlotW;
  std::string svg = SvgOpen(chart.title) + Legend(chart.series);
  if (chart.band) {
    // A band reaching past the histogram is cut at the plot's edges, and its width never goes
    // below 0.
    const double x1 = kLeft + band_w * std::clamp(chart.band->first, 0.0, double(cats));
    const double x2 = kLeft + band_w * std::clamp(chart.band->second, 0.0, double(cats));
    svg += "<rect class=\"band\" x=\"" + Num(x1) + "\" y=\"" + Num(kTop) +
           "\" width=\"" + Num(std::max(0.0, x2 - x1)) + "\" height=\"" +
           Num(kPlotH) + "\"><title>" + HtmlEscape(chart.band_label) +
           "</title></rect>\n";
    svg += Text("band-label", (x1 + x2) / 2, kTop + 14, chart.band_label);
  }
  svg += YTicks(top, chart.ratio_axis);
  for (size_t c = 0; c < cats; ++c)
    for (size_t s = 0; s < chart.series.size(); ++s)
      svg += BarRect(chart, s, c, top, band_w);
  // When tick_labels is given, it needs an entry for each category.
  const std::vector<std::string> &ticks =
      chart.tick_labels.empty() ? chart.categories : chart.tick_labels;
  // Labels thinned to every n-th category so that none overlap.
  size_t widest = 1;
  for (const std::string &t : ticks) widest = std::max(widest, t.size());
  // For example, 3-character labels need (3 + 1.5) * 7.5 = 33.75 units. Over 40 categories (band
  // 16.75) every third label is drawn.
  const size_t every = std::max<size_t>(
      1, size_t(std::ceil((double(widest) + 1.5) * kLetterWidth / band_w)));
  for (size_t c = 0; c < cats; c += every)
    svg += Text("xlabel", kLeft + band_w * (double(c) + 0.5), kTop + kPlotH + 16,
                ticks[c]);
  svg += AxisTitles(chart.x_title, chart.y_title) + "</svg>\n";
  // The count includes the zero-height NA bars.
  size_t bars = cats * chart.series.size();
  // The id and extra_attributes are inserted unescaped; the title and caption are escaped.
  return "<figure id=\"" + chart.id + "\" class=\"chart\" data-bars=\"" +
         std::to_string(bars) + "\"" + chart.extra_attributes +
         ">\n<figcaption><h2>" + HtmlEscape(chart.title) + "</h2><p>" +
         HtmlEscape(chart.caption) + "</p></figcaption>\n" + svg +
         "</figure>\n";
}

// points is taken by value, so sorting it leaves the caller's vector untouched.
std::string RenderRankChart(const std::string &id, const std::string &title,
                            const std::string &caption,
                            std::vector<RankPoint> points,
                            std::optional<double> floor,
                            const std::string &floor_label) {
  // Largest first; ties keep the records' order.
  std::stable_sort(points.begin(), points.end(),
                   [](const RankPoint &a, const RankPoint &b) {
                     return a.value > b.value;
                   });
  double lo = 0, hi = 1;
  if (!points.empty()) {
    // The axis spans whole decades: values from 0.3 down to 2e-5 give lo -5 and hi 0. Values must
    // be positive, since log10 of 0 is minus infinity.
    lo = std::floor(std::log10(points.back().value));
    hi = std::ceil(std::log10(points.front().value));
    if (floor && *floor > 0) {
      lo = std::min(lo, std::floor(std::log10(*floor)));
      hi = std::max(hi, std::ceil(std::log10(*floor)));
    }
    // Widens the axis to one decade when all values, for example, equal 0.01, which would give lo
    // = hi = -2.
    if (hi <= lo) hi = lo + 1;
  }
  const auto y_of = [&](double v) {
    return kTop + kPlotH - (std::log10(v) - lo) / (hi - lo) * kPlotH;
  };
  std::string svg = SvgOpen(title);
  svg += "<circle class=\"swatch species\" cx=\"" + Num(kLeft + 16) +
         "\" cy=\"14\" r=\"5\"/>\n" + Text("legend", kLeft + 26, 18, "species");
  svg += "<circle class=\"swatch chimera\" cx=\"" + Num(kLeft + 106) +
         "\" cy=\"14\" r=\"5\"/>\n" + Text("legend", kLeft + 116, 18, "chimeras");
  // One tick per decade, thinned to at most ten.
  const int decades = int(hi - lo);
  // For example, 25 decades give a tick every 3 decades.
  const int every = std::max(1, (decades + 9) / 10);
  for (int d = 0; d <= decades; d += every) {
    const double y = kTop + kPlotH - double(d) / (hi - lo) * kPlotH;
    svg += Line("grid", kLeft, y, kLeft + kPlotW, y);
    // Labels show the exponent, for example "1e-5".
    svg += Text("ytick", kLeft - 6, y + 4, "1e" + std::to_string(int(lo) + d));
  }
  if (floor && *floor > 0 && !points.empty()) {
    const double y = y_of(*floor);
    svg += "<line class=\"read-floor\" data-value=\"" + Sig(*floor) + "\" x1=\"" +
           Num(kLeft) + "\" y1=\"" + Num(y) + "\" x2=\"" + Num(kLeft + kPlotW) +
           "\" y2=\"" + Num(y) + "\" stroke=\"#D55E00\" stroke-dasharray=\"5 4\"/>\n";
    // The label sits 150 units left of the plot's right edge, just above the line.
    svg += Text("note", kLeft + kPlotW - 150, y - 5, floor_label);
  }
  const double n = double(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const RankPoint &p = points[i];
    // Points take the centres of n equal slots. The max guards n = 0.
    const double x = kLeft + (double(i) + 0.5) / std::max(n, 1.0) * kPlotW;
    const std::string kind = p.chimera ? "chimera" : "species";
    svg += "<circle class=\"point " + kind + "\" data-rank=\"" +
           std::to_string(i + 1) + "\" data-value=\"" + Sig(p.value) +
           "\" cx=\"" + Num(x) + "\" cy=\"" + Num(y_of(p.value)) +
           "\" r=\"2.5\"><title>rank " + std::to_string(i + 1) + ", " + kind +
           ", abundance " + Sig(p.value) + "</title></circle>\n";
  }
  // Only the first and the last rank are labelled; with one point both labels fall on the same
  // spot. The break avoids dividing by n = 0.
  for (double r : {1.0, n}) {
    if (points.empty()) break;
    svg += Text("xlabel", kLeft + (r - 0.5) / n * kPlotW, kTop + kPlotH + 16,
                ShortNumber(r, 0));
  }
  svg += AxisTitles("rank (most abundant first)", "abundance (log scale)");
  // The SVG is closed here, since AxisTitles leaves it open.
  return "<figure id=\"" + id + "\" class=\"chart\" data-points=\"" +
         std::to_string(points.size()) + "\">\n<figcaption><h2>" +
         HtmlEscape(title) + "</h2><p>" + HtmlEscape(caption) +
         "</p></figcaption>\n" + svg + "</svg>\n</figure>\n";
}

}  // namespace report
