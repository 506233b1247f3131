// What the report tests share: the example run and the figures expected of
// it, worked out from its truth table alone (never from the program's own
// counting), and the bars read back from a page.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "truth/plain_truth.h"
#include "support/test_files.h"

namespace report_test {

// species-12, three iterations of 32, accept window 80-97%: chimeras in
// both files, in several identity bins.
inline std::vector<std::string> ExampleRunArgs() {
  return {"--input", testing_support::DataPath("species-12.fa"), "--output",
          "out.fa", "--accout", "acc.fa", "--log", "run.log", "--mivra_iters",
          "3", "--mivra_nperiter", "32", "--mivra_divlo", "80",
          "--mivra_divhi", "97", "--truthout", "truth.tsv"};
}

// (series, bin) -> count, or the figures of any other keyed set.
using Tally = std::map<std::pair<std::string, std::string>, std::string>;

// The series of a truth row: the community or the accepted file.
inline std::string SeriesOf(const plain_truth::Row &row) {
  return row.at("file") == "output" ? "community" : "accepted";
}

inline bool IsChimera(const plain_truth::Row &row) {
  return row.at("kind") == "chimera";
}

inline std::string Range(long lo, long width) {
  return std::to_string(lo) + "-" + std::to_string(lo + width);
}

// Chimeras by [low + i*width, low + (i+1)*width) of top identity, the last
// bin also holding 100; only non-empty bins.
inline Tally IdentityTally(const std::vector<plain_truth::Row> &rows, long low,
                           long width) {
  std::map<std::pair<std::string, std::string>, long> counts;
  const long last = (100 - low + width - 1) / width - 1;
  for (const auto &row : rows) {
    if (!IsChimera(row)) continue;
    const double top = strtod(row.at("top_identity").c_str(), nullptr);
    const long bin = std::min(last, long(std::floor((top - low) / double(width))));
    ++counts[{SeriesOf(row), Range(low + bin * width, width)}];
  }
  Tally tally;
  for (const auto &[key, n] : counts) tally[key] = std::to_string(n);
  return tally;
}

inline Tally SegmentTally(const std::vector<plain_truth::Row> &rows) {
  std::map<std::pair<std::string, std::string>, long> counts;
  for (const auto &row : rows)
    if (IsChimera(row)) ++counts[{SeriesOf(row), row.at("segments")}];
  Tally tally;
  for (const auto &[key, n] : counts) tally[key] = std::to_string(n);
  return tally;
}

inline Tally BreakpointTally(const std::vector<plain_truth::Row> &rows, long width) {
  std::map<std::pair<std::string, std::string>, long> counts;
  for (const auto &row : rows) {
    if (!IsChimera(row)) continue;
    for (const std::string &p : plain_truth::SplitOn(row.at("breakpoints"), ',')) {
      const long bin = std::stol(p) / width;
      ++counts[{SeriesOf(row), Range(bin * width, width)}];
    }
  }
  Tally tally;
  for (const auto &[key, n] : counts) tally[key] = std::to_string(n);
  return tally;
}

// The text of the element with this id, from its start tag to the end of
// the first "</figure>" (or "</section>", "</table>") after it.
inline std::string Element(const std::string &page, const std::string &id,
                           const std::string &end_tag) {
  const size_t start = page.find("id=\"" + id + "\"");
  if (start == std::string::npos) return "";
  const size_t end = page.find(end_tag, start);
  return page.substr(start, end == std::string::npos ? std::string::npos
                                                     : end - start);
}

struct Bars {
  size_t count = 0;  // every bar, zero ones included
  Tally non_zero;    // (series, bin) -> data-value of the bars above zero
  Tally all;         // (series, bin) -> data-value
};

inline Bars ReadBars(const std::string &figure) {
  static const std::regex bar(
      "<rect class=\"bar s[0-9]\" data-series=\"([^\"]*)\" "
      "data-bin=\"([^\"]*)\" data-value=\"([^\"]*)\"");
  Bars bars;
  for (auto it = std::sregex_iterator(figure.begin(), figure.end(), bar);
       it != std::sregex_iterator(); ++it) {
    ++bars.count;
    // The page escapes its attributes.
    std::string bin = (*it)[2];
    for (size_t at; (at = bin.find("&lt;")) != std::string::npos;)
      bin.replace(at, 4, "<");
    for (size_t at; (at = bin.find("&gt;")) != std::string::npos;)
      bin.replace(at, 4, ">");
    bars.all[{(*it)[1], bin}] = (*it)[3];
    if ((*it)[3] != "0") bars.non_zero[{(*it)[1], bin}] = (*it)[3];
  }
  return bars;
}

// The value of attribute `name` in the first tag of `element`.
inline std::string Attribute(const std::string &element, const std::string &name) {
  const std::string key = name + "=\"";
  const size_t at = element.find(key);
  if (at == std::string::npos) return "";
  const size_t begin = at + key.size();
  return element.substr(begin, element.find('"', begin) - begin);
}

inline size_t Count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1))
    ++n;
  return n;
}

// A rate figure (report/rate_figure.h) against the score lines of one
// scope: a point per bin with chimeras, its counts tp of tp + fn, a whisker
// per point, hollow exactly when under 10; one series.
inline void ExpectRateFigure(const std::string &page, const std::string &id,
                             const std::vector<plain_truth::Row> &score_lines,
                             const std::string &scope) {
  SCOPED_TRACE(id);
  const std::string figure = Element(page, id, "</figure>");
  ASSERT_FALSE(figure.empty()) << "no figure " << id;
  EXPECT_EQ(Attribute(figure, "data-series"), "1");  // at most eight
  std::map<std::string, std::pair<std::string, std::string>> drawn;  // bin -> k, n
  std::map<std::string, bool> hollow;
  const std::regex point("<circle class=\"point( hollow)?\"[^>]*data-bin=\"([^\"]*)\" "
                         "data-k=\"(\\d+)\" data-n=\"(\\d+)\"");
  // A file escapes < and > in attributes; a browser's DOM dump does not.
  const auto unescaped = [](std::string text) {
    for (size_t at; (at = text.find("&lt;")) != std::string::npos;) text.replace(at, 4, "<");
    for (size_t at; (at = text.find("&gt;")) != std::string::npos;) text.replace(at, 4, ">");
    return text;
  };
  for (auto it = std::sregex_iterator(figure.begin(), figure.end(), point);
       it != std::sregex_iterator(); ++it) {
    drawn[unescaped((*it)[2])] = {(*it)[3], (*it)[4]};
    hollow[unescaped((*it)[2])] = (*it)[1].matched;
  }
  const std::string plain = unescaped(figure);
  size_t with_chimeras = 0;
  for (const auto &line : score_lines) {
    if (line.at("scope") != scope) continue;
    const unsigned long tp = std::stoul(line.at("tp")), fn = std::stoul(line.at("fn"));
    const std::string &bin = line.at("bin");
    if (tp + fn == 0) {
      EXPECT_EQ(drawn.count(bin), 0u) << "an empty bin drawn: " << bin;
      continue;
    }
    ++with_chimeras;
    EXPECT_EQ(drawn[bin], std::make_pair(std::to_string(tp), std::to_string(tp + fn))) << bin;
    EXPECT_EQ(hollow[bin], tp + fn < 10) << bin;
    EXPECT_EQ(Count(plain, "data-bin=\"" + bin + "\""), 2u) << "point and whisker " << bin;
  }
  EXPECT_EQ(drawn.size(), with_chimeras);
  EXPECT_EQ(Count(figure, "class=\"interval\""), with_chimeras);
}

}  // namespace report_test
