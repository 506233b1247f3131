// The end-of-run summary and the --report page through the real binary:
// the summary's counts against the run's truth table, --quiet and fatal
// runs without it, the run's own files unchanged by --report, the page's
// bytes fixed by the seed, and --report refused where it cannot apply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "report/report_test_support.h"
#include "support/test_files.h"

namespace {

using testing_support::DataPath;
using testing_support::FileExists;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;

std::vector<std::string> With(std::vector<std::string> args,
                              const std::vector<std::string> &more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The summary block: from its heading to the end of standard error.
std::string SummaryOf(const std::string &err) {
  const size_t at = err.find("\nSummary\n");
  return at == std::string::npos ? "" : err.substr(at);
}

// The value column of the summary line named `name`.
std::string SummaryValue(const std::string &summary, const std::string &name) {
  std::smatch m;
  if (!std::regex_search(summary, m, std::regex("\n  " + name + " +([^\n]*)")))
    return "";
  return m[1];
}

TEST(RunSummaryTest, CountsAgreeWithTheTruthTable) {
  const std::string dir = MakeTempDir();
  const RunResult run = RunMivra(report_test::ExampleRunArgs(), dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string summary = SummaryOf(run.err);
  ASSERT_FALSE(summary.empty()) << run.err;
  // After the last progress line, closing standard error.
  EXPECT_EQ(run.err.find("\nSummary\n"), run.err.rfind('\n', run.err.find("\nSummary\n")));

  const auto rows = plain_truth::Parse(ReadFile(dir + "/truth.tsv"));
  size_t species = 0, joined = 0, accepted = 0;
  std::map<std::string, size_t> bins;  // accepted chimeras by score bin
  for (const auto &row : rows) {
    if (!report_test::IsChimera(row)) ++species;
    else if (row.at("file") == "output") ++joined;
    else {
      ++accepted;
      const double top = std::stod(row.at("top_identity"));
      ++bins[top < 80 ? "<80" : top < 90 ? "80-90" : top < 95 ? "90-95"
             : top < 97 ? "95-97" : top < 99 ? "97-99" : ">=99"];
    }
  }
  EXPECT_EQ(SummaryValue(summary, "Species"), std::to_string(species));
  EXPECT_EQ(SummaryValue(summary, "Run"), "3 of 3 iterations done");
  EXPECT_EQ(SummaryValue(summary, "Community chimeras"),
            std::to_string(joined) + "    by segments  2:" + std::to_string(joined));
  EXPECT_EQ(SummaryValue(summary, "Accepted chimeras"),
            std::to_string(accepted) + "   by segments  2:" + std::to_string(accepted));
  std::string by_identity = "by identity ";
  for (const char *bin : {"<80", "80-90", "90-95", "95-97", "97-99", ">=99"})
    by_identity += " " + std::string(bin) + ":" + std::to_string(bins[bin]) + " ";
  by_identity.pop_back();
  EXPECT_NE(summary.find(by_identity + "\n"), std::string::npos) << summary;
  EXPECT_NE(SummaryValue(summary, "Rejected attempts").find("same segment"),
            std::string::npos);
  EXPECT_NE(SummaryValue(summary, "Chimera share").find("% of the community's abundance"),
            std::string::npos);
}

TEST(RunSummaryTest, AcceptLimitRunSaysWhyItStopped) {
  const std::string dir = MakeTempDir();
  const RunResult run = RunMivra(
      With(report_test::ExampleRunArgs(), {"--mivra_acc", "40", "--report", "r.html"}),
      dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string summary = SummaryOf(run.err);
  EXPECT_EQ(SummaryValue(summary, "Run"),
            "accept limit (--mivra_acc 40) reached in iteration 1 of 3");
  EXPECT_EQ(SummaryValue(summary, "Accepted chimeras").substr(0, 3), "40 ");
  EXPECT_EQ(summary.find("Chimera share"), std::string::npos);
  const std::string page = ReadFile(dir + "/r.html");
  EXPECT_NE(page.find("id=\"no-community\""), std::string::npos);
  EXPECT_EQ(page.find("id=\"fig-rank\""), std::string::npos);
  // The chimeras that joined before the stop are in no file: no community
  // bar of any figure counts one.
  const std::string community_bar = "data-series=\"community\"";
  size_t bars = 0;
  for (size_t at = page.find(community_bar); at != std::string::npos;
       at = page.find(community_bar, at + 1)) {
    ++bars;
    const size_t value = page.find("data-value=\"", at);
    EXPECT_EQ(page.substr(value, 14), "data-value=\"0\"") << page.substr(at, 120);
  }
  EXPECT_GT(bars, 0u);
}

// The read share comes from the reads --depth drew: the truth's reads column.
TEST(RunSummaryTest, ReadShareMatchesTheTruthReads) {
  const std::string dir = MakeTempDir();
  const RunResult run = RunMivra(
      With(report_test::ExampleRunArgs(), {"--depth", "5000", "--chimera_share", "0.25"}),
      dir);
  ASSERT_EQ(run.status, 0) << run.err;
  unsigned long all = 0, chimeric = 0;
  for (const auto &row : plain_truth::Parse(ReadFile(dir + "/truth.tsv"))) {
    if (row.at("file") != "output") continue;
    all += std::stoul(row.at("reads"));
    if (report_test::IsChimera(row)) chimeric += std::stoul(row.at("reads"));
  }
  ASSERT_EQ(all, 5000u);
  char expected[64];
  snprintf(expected, sizeof expected, "%.3g%% of the 5000 reads",
           100.0 * double(chimeric) / double(all));
  EXPECT_NE(SummaryOf(run.err).find(std::string("\n") + std::string(22, ' ') +
                                    expected + "\n"),
            std::string::npos)
      << run.err;
}

// Species never a parent are labelled ab=1.0 but keep their abundance: the
// summary's chimera share and the report's rank curve follow the
// abundance the run used, the truth's sim_abundance, not the labels.
TEST(RunSummaryTest, ShareAndRankCurveUseTheAbundanceTheRunUsed) {
  const std::string dir = MakeTempDir();
  const RunResult run = RunMivra(
      {"--input", DataPath("species-100.fa"), "--output", "out.fa",
       "--truthout", "truth.tsv", "--mivra_iters", "2", "--mivra_nperiter",
       "10", "--report", "r.html"},
      dir);
  ASSERT_EQ(run.status, 0) << run.err;
  double all = 0, chimeras = 0, labelled_all = 0, labelled_chimeras = 0;
  std::vector<double> used;
  for (const auto &row : plain_truth::Parse(ReadFile(dir + "/truth.tsv"))) {
    // The run's float, exactly.
    const double ab = strtof(row.at("sim_abundance").c_str(), nullptr);
    const double label_ab = strtod(row.at("abundance").c_str(), nullptr);
    all += ab;
    labelled_all += label_ab;
    if (report_test::IsChimera(row)) {
      chimeras += ab;
      labelled_chimeras += label_ab;
    }
    used.push_back(ab);
  }
  auto percent = [](double share) {
    char text[32];
    snprintf(text, sizeof text, "%.3g%%", 100.0 * share);
    return std::string(text);
  };
  ASSERT_NE(percent(chimeras / all), percent(labelled_chimeras / labelled_all))
      << "the run must have species never a parent";
  EXPECT_EQ(SummaryValue(SummaryOf(run.err), "Chimera share"),
            percent(chimeras / all) + " of the community's abundance");

  // One point per record, most abundant first, at that abundance.
  std::sort(used.rbegin(), used.rend());
  std::vector<std::string> expected;
  for (double v : used) {
    char text[32];
    snprintf(text, sizeof text, "%.6g", v);
    expected.push_back(text);
  }
  const std::string rank =
      report_test::Element(ReadFile(dir + "/r.html"), "fig-rank", "</figure>");
  const std::regex value("data-value=\"([^\"]*)\"");
  std::vector<std::string> shown;
  for (auto it = std::sregex_iterator(rank.begin(), rank.end(), value);
       it != std::sregex_iterator(); ++it)
    shown.push_back((*it)[1]);
  EXPECT_EQ(shown, expected);
}

// --report adds a page and nothing else: the run's files stay as they were,
// and the page is the same bytes for the same seed.
TEST(RunReportTest, PageLeavesTheRunFilesAloneAndIsReproducible) {
  const std::string plain = MakeTempDir(), first = MakeTempDir(),
                    second = MakeTempDir();
  const auto args = With(report_test::ExampleRunArgs(), {"--quiet"});
  ASSERT_EQ(RunMivra(args, plain).status, 0);
  for (const std::string &dir : {first, second}) {
    const RunResult run = RunMivra(With(args, {"--report", "r.html"}), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");  // --quiet: no summary either
    for (const char *file : {"out.fa", "acc.fa", "truth.tsv"})
      EXPECT_EQ(ReadFile(dir + "/" + file), ReadFile(plain + "/" + file)) << file;
  }
  const std::string page = ReadFile(first + "/r.html");
  EXPECT_EQ(page, ReadFile(second + "/r.html"));
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // Nothing to fetch: no links, sources or style URLs.
  for (const char *fetch : {"src=", "href=", "<link", "url("})
    EXPECT_EQ(page.find(fetch), std::string::npos) << fetch;
}

struct RefusedCase {
  const char *name;
  std::vector<std::string> args;
  const char *message;
};

TEST(RunReportTest, RefusedAndFatalRunsPrintNoSummary) {
  const std::vector<RefusedCase> cases = {
      {"empty name", With(report_test::ExampleRunArgs(), {"--report", ""}),
       "--report needs a file name"},
      {"prepare",
       {"--prepare", DataPath("species-12.fa"), "--output", "p.fa", "--report", "r.html"},
       "--report is for a simulation run or --score, not --prepare"},
      {"missing input",
       {"--input", "nothing-here.fa", "--output", "o.fa", "--report", "r.html"},
       ""},
  };
  for (const RefusedCase &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeTempDir();
    const RunResult run = RunMivra(c.args, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(std::string("---Fatal error---\n") + c.message),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Summary"), std::string::npos);
    EXPECT_FALSE(FileExists(dir + "/r.html"));
  }
}

}  // namespace
