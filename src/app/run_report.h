// What a run tells about itself at the end: the summary on standard error
// (unless --quiet) and the --report page, for a simulation run and for
// --score. The entry point wires these into the run.
#pragma once

#include <memory>

#include "app/run_features.h"
#include "report/run_stats.h"
#include "score/score_output.h"
#include "sim/run.h"

namespace app {

// Refuses --report where it cannot apply, before anything is created.
void CheckReportOption();

// Gathers the run's figures through its hooks. Gathers nothing (and hooks
// nothing in) when neither the summary nor the page is wanted, so that a
// --quiet run without --report is exactly the plain one.
class RunReport {
 public:
  // `params`: the run's, shown beside what it made.
  explicit RunReport(const SimParams &params);
  // For app::AddRunFeatures; empty when nothing is gathered.
  app::ReadsListener ReadsListener() const;
  // Wraps the chimera sink already set and adds the finishing step that
  // writes the page; call after the other features are added.
  void Hook(RunHooks &hooks) const;
  // The summary on standard error, once the run has ended well.
  void PrintSummary() const;

 private:
  std::shared_ptr<report::RunStatsCollector> stats_;
};

// Writes the --score page when --report is given; empty otherwise.
score::ScoreListener ScoreReportWriter();

}  // namespace app
