/*
 * Builds the HTML report pages. HtmlPage wraps a given body with shared inline CSS and a version
 * line; the other functions build a name/value table and an options section from the run settings,
 * and write a page to disk. Titles, names and values are HTML-escaped. The body given to HtmlPage
 * goes in as it is, so callers escape it themselves.
 */
#include "report/html_page.h"

#include <climits>
#include <cstdio>
#include <utility>
#include <vector>

#include "io/output_stream.h"
#include "report/build_commit.h"
#include "report/svg_chart.h"
#include "util/files.h"

namespace report {

namespace {

// Colours that stay apart in grey print; figures never split across pages.
const char kStyle[] = R"(
body { font: 14px/1.45 "DejaVu Sans", Arial, sans-serif; color: #222;
       max-width: 800px; margin: 1.5em auto; padding: 0 1em; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.15em; margin: 0.2em 0; }
figure { margin: 1.5em 0; break-inside: avoid; page-break-inside: avoid; }
figcaption p { margin: 0.2em 0 0.5em; color: #444; }
table { border-collapse: collapse; margin: 0.5em 0; }
td, th { padding: 2px 10px 2px 0; text-align: left; vertical-align: top; }
td.num, th.num { text-align: right; }
td.mono { white-space: pre; }
tr.sub td { padding-top: 0; }
code, .mono { font-family: "DejaVu Sans Mono", monospace; font-size: 0.92em; }
.cmdline { word-break: break-all; }
svg { max-width: 100%; height: auto; font-size: 12px; }
svg text { fill: #222; }
svg .axis { stroke: #222; stroke-width: 1; }
svg .grid { stroke: #ddd; stroke-width: 1; }
svg .xlabel, svg .note, svg .band-label, svg .x-title, svg .y-title { text-anchor: middle; }
svg .ytick { text-anchor: end; }
svg .note { font-size: 10px; }
svg .s0 { fill: #4477aa; }
svg .s1 { fill: #ee7733; }
svg .band { fill: #33bb44; fill-opacity: 0.15; stroke: #228833; stroke-dasharray: 4 3; }
svg .point { stroke: none; }
svg .species { fill: #4477aa; }
svg .chimera { fill: #ee7733; }
.note-text { color: #555; }
@media print {
  body { max-width: none; margin: 0; font-size: 11pt; }
  section, figure { break-inside: avoid; page-break-inside: avoid; }
  svg .grid { stroke: #bbb; }
}
)";

}  // namespace

// The build commit "exported" is replaced by a plain note; any other value is shown as a commit,
// escaped.
std::string VersionLine() {
  const std::string commit = kBuildCommit;
  return "mivra v1.0 (" +
         HtmlEscape(commit == "exported" ? "exported, no git commit"
                                         : "commit " + commit) +
         ")";
}

// The title is escaped twice, once for <title> and once for the heading. VersionLine's text is
// already escaped.
std::string HtmlPage(const std::string &title, const std::string &body) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<title>" + HtmlEscape(title) + "</title>\n<style>" + kStyle +
         "</style>\n</head>\n<body>\n<h1>" + HtmlEscape(title) + "</h1>\n<p "
         "class=\"note-text\" id=\"version\">" + VersionLine() + "</p>\n" + body +
         "</body>\n</html>\n";
}

std::string SummaryTable(const std::string &id, const SummaryRows &rows) {
  std::string html = "<table id=\"" + id + "\">\n";
  // A row with an empty name gets class sub, which kStyle draws with no top padding, so it reads
  // as part of the row above.
  for (const auto &[name, value] : rows)
    html += std::string(name.empty() ? "<tr class=\"sub\">" : "<tr>") +
            "<th>" + HtmlEscape(name) + "</th><td class=\"mono\">" +
            HtmlEscape(value) + "</td></tr>\n";
  return html + "</table>\n";
}

std::string OptionsSection(const RunSettings &settings) {
  const std::vector<std::string> &words = settings.command_line;
  const SimParams &params = settings.params;
  std::string line = "mivra";
  // Starts at 1: the first word is replaced by the program name.
  for (size_t i = 1; i < words.size(); ++i) line += " " + words[i];
  // %g keeps short numbers short, e.g. 0.5 instead of 0.500000.
  auto num = [](double v) {
    char text[32];
    snprintf(text, sizeof text, "%g", v);
    return std::string(text);
  };
  auto limit = [](unsigned v) {
    // UINT_MAX stands for no limit and is labelled as such.
    return std::to_string(v) + (v == UINT_MAX ? " (no limit)" : "");
  };
  const std::vector<std::pair<std::string, std::string>> values = {
      {"mivra_iters", std::to_string(params.Iterations)},
      {"mivra_nperiter", std::to_string(params.ChimerasPerIteration)},
      {"mivra_divlo", num(params.Accept.IdentityLow)},
      {"mivra_divhi", num(params.Accept.IdentityHigh)},
      {"mivra_minm", std::to_string(params.Accept.MinSegments)},
      {"mivra_maxm", limit(params.Accept.MaxSegments)},
      {"mivra_acc", limit(params.Accept.AcceptLimit)},
      {"mivra_abfactor", num(params.Abundance.Factor)},
      {"k", std::to_string(params.Words.WordLength)},
      {"randseed", std::to_string(params.RandSeed)},
  };
  std::string html =
      "<section id=\"options\">\n<h2>Options</h2>\n<p class=\"mono cmdline\">" +
      HtmlEscape(line) + "</p>\n<table>\n";
  for (const auto &[name, value] : values)
    html += "<tr><th class=\"mono\">--" + name + "</th><td class=\"num mono\">" +
            HtmlEscape(value) + "</td></tr>\n";
  return html + "</table>\n</section>\n";
}

// Creates the file, writes the whole page in one call and closes the file; the size is passed as
// an int.
void WriteHtmlFile(const std::string &path, const std::string &html) {
  FILE *f = io::CreateOutputFile(path);
  WriteStdioFile(f, html.data(), int(html.size()));
  io::CloseOutputFile(f);
}

}  // namespace report
