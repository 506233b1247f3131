// Figures of rates with their certainty, for the score report: one point
// per bin with its Wilson 95% interval as a whisker, a bin of few hollow
// and joined to nothing, an empty bin left empty; and the species a run
// read by origin and reads, the flagged ones marked, each labelled on hover.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace report {

// Fewer than this in a bin: too wide an interval to join into a trend.
constexpr uint64_t kFewInBin = 10;

// The Wilson score interval (95%) of k successes in n trials; none for n 0.
std::optional<std::pair<double, double>> WilsonInterval(uint64_t k, uint64_t n);

struct RateBin {
  std::string name;
  uint64_t k = 0, n = 0;  // the rate is k / n
};

struct RateFigure {
  std::string id, title, caption, x_title, y_title, what;  // what: "found"
  std::vector<RateBin> bins;
  // Dashed verticals at a place in bin units (0 the left edge of the first
  // bin), each with its label.
  std::vector<std::pair<double, std::string>> marks;
};

std::string RenderRateFigure(const RateFigure &figure);

struct SpeciesPoint {
  std::string label;
  std::string origin;  // one of the figure's origins
  double reads = 0;    // > 0: reads, or the abundance without --depth
  bool flagged = false;
};

// A strip per origin, reads on a log axis: flagged species as large
// filled points, the others small and grey.
std::string RenderSpeciesFigure(const std::string &id, const std::string &y_title,
                                const std::vector<std::string> &origins,
                                const std::vector<SpeciesPoint> &species);

}  // namespace report
