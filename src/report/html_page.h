// The frame of every HTML report: one self-contained file with its style
// (screen and print) inline, no script and nothing fetched.
#pragma once

#include <string>

#include "report/run_stats.h"
#include "report/run_summary.h"

namespace report {

// "mivra v1.0 (commit <git describe>)", or "(exported, no git commit)"
// when built outside git: the pages' version line.
std::string VersionLine();

// The whole page around `body`.
std::string HtmlPage(const std::string &title, const std::string &body);

// The summary rows as a two-column table with id `id`.
std::string SummaryTable(const std::string &id, const SummaryRows &rows);

// The command line (program name left out) and the values of the main
// simulation options, as a section.
std::string OptionsSection(const RunSettings &settings);

// Writes `html` to `path` as an output of the run (io/output_stream.h), so
// that a failed write never leaves a page that looks finished.
void WriteHtmlFile(const std::string &path, const std::string &html);

}  // namespace report
