// Charts as inline SVG inside an HTML <figure>, for pages that must show
// without any script and print as they look. Every bar and point carries
// data- attributes with its figures, so that a reader (or a test) can check
// them against the run's tables.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace report {

// Text safe inside HTML elements and attribute values.
std::string HtmlEscape(const std::string &text);

// "%.*f" with trailing zeros (and a trailing point) removed.
std::string ShortNumber(double value, int decimals);

struct BarSeries {
  std::string name;  // legend text and the bars' data-series
  std::vector<double> values;  // one per category; NaN: no value (NA)
  // Text above each bar (empty: the value itself); may be left empty.
  std::vector<std::string> notes;
  // Extra attributes of each bar, e.g. ` data-tp="3"`; may be left empty.
  std::vector<std::string> attributes;
};

struct BarChart {
  std::string id;
  std::string title;
  std::string caption;
  std::string x_title;
  std::string y_title;
  std::vector<std::string> categories;
  // Text under each category (empty: the category itself).
  std::vector<std::string> tick_labels;
  std::vector<BarSeries> series;
  bool ratio_axis = false;  // values in [0, 1], shown as percentages
  // A shaded range of the x axis in category units, e.g. [3, 7.5).
  std::optional<std::pair<double, double>> band;
  std::string band_label;
  std::string extra_attributes;  // added to the <figure> element
};

// One <figure> holding the chart; one <rect class="bar"> per category and
// series (zero height for a zero or NA value), in category order.
std::string RenderBarChart(const BarChart &chart);

struct RankPoint {
  bool chimera = false;
  double value = 0.0;  // > 0
};

// Values by rank (largest first) on a log axis, one marker per record;
// with `floor`, a dashed line at that value labelled `floor_label`.
std::string RenderRankChart(const std::string &id, const std::string &title,
                            const std::string &caption,
                            std::vector<RankPoint> points,
                            std::optional<double> floor = std::nullopt,
                            const std::string &floor_label = "");

}  // namespace report
