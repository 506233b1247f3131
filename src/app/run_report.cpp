/*
 * Connects the run statistics collector to a simulation run and writes the HTML reports. RunReport
 * creates a shared collector only when a stderr summary or --report needs one; ReadsListener, Hook
 * and PrintSummary do nothing without it. Hook adds a chimera sink and a finishing step that
 * completes the statistics and writes the report. PrintSummary reads those statistics, so it
 * belongs after the run has finished.
 */
#include "app/run_report.h"

#include <cstdio>

#include "report/html_page.h"
#include "report/run_summary.h"
#include "report/score_report.h"
#include "report/sim_report.h"
#include "util/files.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

void CheckReportOption() {
  if (!optgiven_report) return;
  if (opt_report.empty()) Die("--report needs a file name");
  if (!opt_prepare.empty())
    Die("--report is for a simulation run or --score, not --prepare");
  // The report file is checked up front, so an uncreatable path dies before the run does any work.
  CheckCanCreate(opt_report);
}

RunReport::RunReport(const SimParams &params) {
  // The collector is kept for the summary (unless --quiet) or for --report.
  if (!opt_quiet || !opt_report.empty())
    stats_ = std::make_shared<report::RunStatsCollector>(
        report::RunSettings{params, GetArgList()});
}

app::ReadsListener RunReport::ReadsListener() const {
  if (!stats_) return {};
  // Each callback copies the shared pointer, so the collector outlives the RunReport if the hooks
  // run later.
  auto stats = stats_;
  return [stats](const std::vector<uint64_t> &reads) { stats->SetReads(reads); };
}

void RunReport::Hook(RunHooks &hooks) const {
  if (!stats_) return;
  auto stats = stats_;
  hooks.AddChimeraSink(
      [stats](const CommittedChimera &record) { stats->Add(record); });
  hooks.AddFinishingStep([stats](const RunFinish &finish) {
    stats->Finish(finish);
    if (!opt_report.empty())
      report::WriteHtmlFile(opt_report, SimulationReportHtml(stats->Stats()));
  });
}

void RunReport::PrintSummary() const {
  if (!stats_ || opt_quiet) return;
  fputs(FormatRunSummary(stats_->Stats()).c_str(), stderr);
  fflush(stderr);
}

score::ScoreListener ScoreReportWriter() {
  // An empty listener when there is no --report, so --score writes no page.
  if (opt_report.empty()) return {};
  return [](const score::FinishedScore &score) {
    report::WriteHtmlFile(opt_report, report::ScoreReportHtml(score));
  };
}

}  // namespace app
