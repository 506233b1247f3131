// The --report pages in a real browser: headless chromium loads each page
// from disk and dumps the DOM it rendered; every figure must be there with
// as many bars as its categories, the figures of the run's truth or score
// table, its axis labels, and the page must have logged nothing to the
// console. Skipped when chromium is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "report/report_test_support.h"
#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using report_test::Attribute;
using report_test::Count;
using report_test::Element;
using report_test::ReadBars;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;
using testing_support::WriteFile;

struct Rendered {
  std::string dom;
  std::string console;  // the console lines chromium logged
};

// Path of the chromium binary, or empty.
std::string FindChromium() {
  const char *path = getenv("PATH");
  for (const std::string &dir : plain_truth::SplitOn(path ? path : "", ':')) {
    const std::string candidate = dir + "/chromium";
    if (!dir.empty() && testing_support::FileExists(candidate)) return candidate;
  }
  return "";
}

class ReportBrowserTest : public testing::Test {
 protected:
  void SetUp() override {
    chromium_ = FindChromium();
    if (chromium_.empty()) GTEST_SKIP() << "chromium is not installed";
    dir_ = MakeTempDir();
  }

  // Chromium logs what a page writes to its console (uncaught errors
  // included) as ":CONSOLE" lines on standard error.
  Rendered Render(const std::string &page) const {
    const std::string dom = dir_ + "/dom.html", log = dir_ + "/chromium.log";
    const std::string command =
        "timeout 120 '" + chromium_ +
        "' --headless --disable-gpu --no-sandbox --no-first-run "
        "--user-data-dir='" + dir_ + "/profile' --enable-logging=stderr "
        "--v=0 --dump-dom 'file://" + page + "' >'" + dom + "' 2>'" + log + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(log);
    Rendered r{ReadFile(dom), ""};
    for (const std::string &line : plain_truth::SplitOn(ReadFile(log), '\n'))
      if (line.find(":CONSOLE") != std::string::npos) r.console += line + "\n";
    return r;
  }

  // A figure of the rendered page: its bars and the values expected of them
  // (of every bar, or of the bars above zero only).
  void ExpectFigure(const std::string &dom, const std::string &id,
                    const report_test::Tally &expected, size_t bars,
                    const std::vector<std::string> &labels,
                    bool every_bar = false) const {
    SCOPED_TRACE(id);
    const std::string figure = Element(dom, id, "</figure>");
    ASSERT_FALSE(figure.empty()) << "no figure " << id;
    EXPECT_EQ(Count(figure, "<svg"), 1u);
    const report_test::Bars read = ReadBars(figure);
    EXPECT_EQ(read.count, bars);
    EXPECT_EQ(Attribute(figure, "data-bars"), std::to_string(bars));
    EXPECT_EQ(every_bar ? read.all : read.non_zero, expected);
    for (const std::string &label : labels)
      EXPECT_NE(figure.find(">" + label + "</text>"), std::string::npos) << label;
  }

  std::string chromium_;
  std::string dir_;
};

// Without this the other tests would prove nothing about console errors.
TEST_F(ReportBrowserTest, HarnessSeesAPageError) {
  WriteFile(dir_ + "/bad.html",
            "<!DOCTYPE html><html><body><p id=\"here\">x</p>"
            "<script>throw new Error(\"boom\")</script></body></html>");
  const Rendered r = Render(dir_ + "/bad.html");
  EXPECT_NE(r.dom.find("<p id=\"here\">x</p>"), std::string::npos) << r.dom;
  EXPECT_NE(r.console.find("Uncaught Error: boom"), std::string::npos)
      << r.console;
}

TEST_F(ReportBrowserTest, SimulationReportShowsTheTruth) {
  auto args = report_test::ExampleRunArgs();
  args.insert(args.end(), {"--quiet", "--report", "run.html"});
  const RunResult run = RunMivra(args, dir_);
  ASSERT_EQ(run.status, 0) << run.err;
  const Rendered r = Render(dir_ + "/run.html");
  EXPECT_EQ(r.console, "");
  const auto rows = plain_truth::Parse(ReadFile(dir_ + "/truth.tsv"));

  const std::string identity = Element(r.dom, "fig-identity", "</figure>");
  const long low = std::stol(Attribute(identity, "data-bin-low"));
  const long width = std::stol(Attribute(identity, "data-bin-width"));
  const size_t identity_bins = size_t((100 - low + width - 1) / width);
  ExpectFigure(r.dom, "fig-identity", report_test::IdentityTally(rows, low, width),
               2 * identity_bins,
               {"top identity (%)", "chimeras", "community", "accepted",
                "accept window 80-97%", std::to_string(low)});
  EXPECT_EQ(Count(identity, "<rect class=\"band\""), 1u);

  const report_test::Tally segments = report_test::SegmentTally(rows);
  size_t most = 2;
  for (const auto &[key, n] : segments) most = std::max<size_t>(most, std::stoul(key.second));
  ExpectFigure(r.dom, "fig-segments", segments, 2 * (most - 1),
               {"segments", "chimeras", "2"});

  const std::string breakpoints = Element(r.dom, "fig-breakpoints", "</figure>");
  const long bp_width = std::stol(Attribute(breakpoints, "data-bin-width"));
  unsigned long longest = 0;
  for (const auto &row : rows)
    if (report_test::IsChimera(row)) longest = std::max(longest, std::stoul(row.at("length")));
  ExpectFigure(r.dom, "fig-breakpoints",
               report_test::BreakpointTally(rows, bp_width),
               2 * size_t((longest + bp_width - 1) / bp_width),
               {"breakpoint position in the chimera (nt)", "breakpoints", "0"});

  // One point per --output record, species and chimeras apart.
  const std::string rank = Element(r.dom, "fig-rank", "</figure>");
  size_t species = 0, chimeras = 0;
  for (const auto &row : rows)
    if (row.at("file") == "output")
      ++(report_test::IsChimera(row) ? chimeras : species);
  EXPECT_EQ(Count(rank, "<circle class=\"point species\""), species);
  EXPECT_EQ(Count(rank, "<circle class=\"point chimera\""), chimeras);
  EXPECT_NE(rank.find(">abundance (log scale)</text>"), std::string::npos);

  const std::string summary = Element(r.dom, "summary-table", "</table>");
  EXPECT_NE(summary.find("<th>Community chimeras</th>"), std::string::npos);
  EXPECT_NE(Element(r.dom, "options", "</section>").find("--mivra_divhi"),
            std::string::npos);
}

TEST_F(ReportBrowserTest, ScoreReportShowsTheScoreTable) {
  const RunResult sim = RunMivra(report_test::ExampleRunArgs(), dir_);
  ASSERT_EQ(sim.status, 0) << sim.err;
  // The calls of a detector that kept every other record of the community:
  // some of each kind right and some wrong.
  std::string kept;
  const auto records =
      testing_support::ParseFasta(ReadFile(dir_ + "/out.fa"));
  for (size_t i = 0; i < records.size(); i += 2)
    kept += ">" + records[i].Label + "\n" + records[i].Seq + "\n";
  WriteFile(dir_ + "/kept.fa", kept);
  const RunResult run = RunMivra(
      {"--score", "kept.fa", "--score_as", "kept", "--truth", "truth.tsv",
       "--scoreout", "score.tsv", "--report", "score.html"},
      dir_);
  ASSERT_EQ(run.status, 0) << run.err;
  const Rendered r = Render(dir_ + "/score.html");
  EXPECT_EQ(r.console, "");

  std::map<std::string, report_test::Tally> expected;  // by scope
  std::map<std::string, size_t> bins;
  for (const auto &line : plain_truth::Parse(ReadFile(dir_ + "/score.tsv"))) {
    const std::string &scope = line.at("scope");
    if (scope == "all") continue;
    ++bins[scope];
    for (const char *metric : {"sensitivity", "precision"})
      expected[scope][{metric, line.at("bin")}] = line.at(metric);
  }
  // Rates with their intervals, one series a figure.
  const auto score_lines = plain_truth::Parse(ReadFile(dir_ + "/score.tsv"));
  report_test::ExpectRateFigure(r.dom, "fig-score-identity", score_lines, "identity");
  report_test::ExpectRateFigure(r.dom, "fig-score-skew", score_lines, "skew");
  const std::string identity = Element(r.dom, "fig-score-identity", "</figure>");
  for (const char *label : {"90-95", "&gt;=99", "sensitivity (%)"})
    EXPECT_NE(identity.find(std::string(">") + label + "</text>"), std::string::npos) << label;
  EXPECT_EQ(Count(Element(r.dom, "fig-score-skew", "</figure>"), "class=\"threshold\""), 3u);
  ExpectFigure(r.dom, "fig-score-segments", expected["segments"],
               2 * bins["segments"], {"1", "2", "segments (species: 1)"}, true);
  const std::string table = Element(r.dom, "score-table", "</table>");
  // Every line of the table, the skew and species scopes included.
  size_t lines = 1;
  for (const auto &[scope, count] : bins) lines += count;
  EXPECT_EQ(bins.count("skew"), 1u);
  EXPECT_EQ(Count(table, "class=\"score-row\""), lines);
  // Every line of the TSV, f1 included, in its order.
  EXPECT_NE(table.find("<th class=\"num\">f1</th></tr>"), std::string::npos);
  const std::regex row("<tr class=\"score-row\">(.*?)</tr>");
  const std::regex cell("<td[^>]*>([^<]*)</td>");
  std::vector<std::string> shown, written;
  for (auto it = std::sregex_iterator(table.begin(), table.end(), row);
       it != std::sregex_iterator(); ++it) {
    const std::string cells = (*it)[1];
    std::string line;
    for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell);
         c != std::sregex_iterator(); ++c)
      line += (line.empty() ? "" : "\t") + std::string((*c)[1]);
    for (size_t at; (at = line.find("&lt;")) != std::string::npos;)
      line.replace(at, 4, "<");
    for (size_t at; (at = line.find("&gt;")) != std::string::npos;)
      line.replace(at, 4, ">");
    shown.push_back(line);
  }
  std::istringstream tsv(ReadFile(dir_ + "/score.tsv"));
  std::string line;
  std::getline(tsv, line);  // the header
  while (std::getline(tsv, line)) written.push_back(line);
  EXPECT_EQ(shown, written);
}

// The grid page (workflow/scripts/report.py) from a real small grid's table:
// no console error, at most 8 series a panel, every rate its interval.
TEST_F(ReportBrowserTest, GridPagePanelsInTheBrowser) {
  const std::string command = "python3 '" MIVRA_SOURCE_DIR "/workflow/scripts/report.py' '"
                              MIVRA_SOURCE_DIR "/tests/workflow/data/grid-small.tsv' '" +
                              dir_ + "/grid.html'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Rendered r = Render(dir_ + "/grid.html");
  EXPECT_EQ(r.console, "");
  // Cut by plain search: a lazy regex over a whole page recurses once per
  // letter in the standard library and overflows the stack under the
  // sanitizers.
  size_t panels = 0;
  const std::string open = "<svg class=\"panel\"", close = "</svg>";
  for (size_t at = r.dom.find(open); at != std::string::npos; at = r.dom.find(open, at + 1)) {
    const size_t end = r.dom.find(close, at);
    ASSERT_NE(end, std::string::npos) << "a panel without its end";
    const std::string svg = r.dom.substr(at, end + close.size() - at);
    ++panels;
    EXPECT_LE(Count(svg, "<g class=\"series\""), 8u);
    EXPECT_EQ(Count(svg, "<g class=\"series\""), std::stoul(Attribute(svg, "data-series-count")));
    // Every point, solid or hollow, has its whisker.
    EXPECT_EQ(Count(svg, "class=\"point"), Count(svg, "class=\"interval\""));
    EXPECT_GT(Count(svg, "class=\"interval\""), 0u);
  }
  // Identity, skew and species panels of the fixture's four conditions.
  EXPECT_EQ(panels, 12u);
  EXPECT_NE(r.dom.find("<table class=\"rates\" data-scope=\"skew\">"), std::string::npos);
}

}  // namespace
