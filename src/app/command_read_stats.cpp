// --read_stats R1,R2 [--compare R1,R2]: the figures that tell a run's reads
// apart, for checking simulated reads against a real run.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/command_options.h"
#include "app/commands.h"
#include "app/read_stats_page.h"
#include "io/output_stream.h"
#include "reads/fastq_pairs.h"
#include "reads/run_figures.h"
#include "report/html_page.h"
#include "util/files.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

namespace {

// The text's size is cast to int for WriteStdioFile.
void WriteText(const std::string &path, const std::string &text) {
  FILE *f = io::CreateOutputFile(path);
  WriteStdioFile(f, text.data(), int(text.size()));
  io::CloseOutputFile(f);
}

// A run's name in the table: its R1 file's name up to the first '_' or '.'.
std::string RunName(const std::string &r1_path) {
  std::string name = r1_path.substr(r1_path.find_last_of('/') + 1);
  const size_t cut = name.find_first_of("_.");
  if (cut != std::string::npos && cut > 0) name.resize(cut);
  return name;
}

}  // namespace

int RunReadStatsCommand() {
  RefuseForeignOptions(Command::kReadStats);
  if (optgiven_output)
    Die("--read_stats writes --statsout and --report, not --output");
  std::vector<std::string> lists = {opt_read_stats};
  if (optgiven_compare) lists.push_back(opt_compare);
  // At least one output is needed; only --statsout is checked for creation here.
  if (opt_statsout.empty() && opt_report.empty())
    Die("--read_stats needs --statsout or --report");
  if (!opt_statsout.empty()) CheckCanCreate(opt_statsout);
  // One R1,R2 pair per list; the second is split under the name "compare" so its errors name the
  // right option.
  std::vector<std::pair<std::string, std::string>> files(lists.size());
  for (size_t i = 0; i < lists.size(); ++i)
    reads::SplitPairPaths(lists[i], i == 0 ? "read_stats" : "compare",
                          files[i].first, files[i].second);
  // The figures are owned here, and `runs` only borrows them. Holding them by unique_ptr keeps
  // those pointers valid while the vector grows.
  std::vector<std::unique_ptr<reads::RunFigures>> figures;
  std::vector<const reads::RunFigures *> runs;
  std::vector<std::string> names;
  for (const auto &[r1, r2] : files) {
    figures.push_back(std::make_unique<reads::RunFigures>(reads::MeasureRun(r1, r2)));
    runs.push_back(figures.back().get());
    std::string name = RunName(r1);
    // A second run with the first one's name gets "-2", e.g. "S1" and "S1-2", so its table column
    // stays distinct.
    if (!names.empty() && name == names[0]) name += "-2";
    names.push_back(name);
  }
  const std::string table = reads::FiguresTable(runs, names);
  if (!opt_statsout.empty()) WriteText(opt_statsout, table);
  if (!opt_report.empty())
    report::WriteHtmlFile(opt_report, ReadStatsPage(runs, names));
  if (!opt_quiet) fputs(table.c_str(), stderr);
  LogFinished();
  return 0;
}

}  // namespace app
