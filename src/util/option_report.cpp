// The option reports: --help, --compilerinfo, the log's start block and
// the --logopts listing.
#include <sys/types.h>

#include <cfloat>
#include <cstdio>
#include <string>

#include "util/log.h"
#include "util/message.h"
#include "util/option_set.h"
#include "util/options.h"

namespace {

const char *const kMoreInfoPointer =
    "the README.md file of the mivra source distribution";

// The placeholder --help shows after a value option's name. Flags and toggles get none.
const char *HelpWord(OptionType type) {
  switch (type) {
    case OptionType::kUint:
      return "<uint>";
    case OptionType::kFloat:
      return "<float>";
    case OptionType::kStr:
      return "<str>";
    case OptionType::kFlag:
    case OptionType::kToggle:
      break;
  }
  return "";
}

// A short form fills four columns ("  -q"), and its absence fills four spaces, so the long names
// line up. Each entry begins with a newline, which leaves a blank line between entries. A trailing
// space follows the name even when no placeholder comes after it.
std::string HelpEntry(const OptionInfo &info) {
  std::string entry = "\n";
  entry += (info.ShortName == "-") ? "    " : "  -" + info.ShortName;
  entry += "  --";
  if (info.Type == OptionType::kToggle) entry += "[no]";
  entry += info.LongName + " ";
  entry += HelpWord(info.Type);
  entry += "  ";
  // Continuation lines of a help text line up under its first line.
  for (char c : info.Help) {
    entry += c;
    if (c == '\n') entry += "   ";
  }
  entry += "\n";
  return entry;
}

// The value as --logopts logs it: flags as yes/no, toggles as on/off, numbers in %u or %g, and
// strings as they are, possibly empty.
std::string OptionValueText(const OptionInfo &info) {
  char text[64];
  switch (info.Type) {
    case OptionType::kFlag:
      return *info.BoolValue ? "yes" : "no";
    case OptionType::kToggle:
      return *info.BoolValue ? "on" : "off";
    case OptionType::kUint:
      snprintf(text, sizeof(text), "%u", *info.UintValue);
      return text;
    case OptionType::kFloat:
      // The largest float stands for "no limit".
      if (*info.FloatValue == double(FLT_MAX)) return "*";
      snprintf(text, sizeof(text), "%g", *info.FloatValue);
      return text;
    case OptionType::kStr:
      return *info.StrValue;
  }
  return "";
}

}  // namespace

// Groups follow OptionGroupTitles and are laid out as in the manual page. Options within a group
// come in long-name byte order, and an empty group gets no heading.
std::string HelpText() {
  std::string text = "\n";
  text += "\n";
  text += "For more information, please visit:\n";
  text += kMoreInfoPointer;
  text += "\n";
  for (const std::string &title : OptionGroupTitles()) {
    std::string entries;
    for (const auto &entry : GetOptionSet())
      if (OptionGroupTitle(entry.first) == title)
        entries += HelpEntry(entry.second);
    if (!entries.empty()) text += "\n" + title + " options:\n" + entries;
  }
  text += "\n";
  return text;
}

std::string UsageText() {
  return "\n"
         "Usage: mivra --input SPECIES.fa --output COMMUNITY.fa [options]\n"
         "\n"
         "Grow a community of species and chimeras; chimeras whose top\n"
         "identity to a species is in [80, 97) percent go to accepted.fa:\n"
         "  mivra --input species.fa --output community.fa --accout accepted.fa\n"
         "        --log run.log --mivra_divlo 80 --mivra_divhi 97\n"
         "\n"
         "Make species input from any FASTA (plain or gzip):\n"
         "  mivra --prepare refs.fa --output species.fa [--sample 100]\n"
         "        [--abmodel lognormal]\n"
         "\n"
         "Simulate with a sequencing run and the truth table:\n"
         "  mivra --input species.fa --output community.fa --truthout truth.tsv\n"
         "        --depth 100000 --derepout derep.fa --chimera_share 0.1\n"
         "\n"
         "Score a detector's calls against the truth:\n"
         "  mivra --score calls.tsv --truth truth.tsv [--scoreout score.tsv]\n"
         "\n"
         "All options: mivra --help\n"
         "\n";
}

// ParseCommandLine calls this before CheckFileRoles and before the log is opened, so --help exits
// 0 without creating any file.
void PrintHelp() {
  fputs(HelpText().c_str(), stdout);
  fflush(stdout);
  ExitProcess(0);
}

// The first line is derived from sizeof(off_t), not read from the macro itself: an 8-byte off_t
// gives 64.
std::string CompilerInfoText() {
  char text[512];
  snprintf(text, sizeof(text),
           "_FILE_OFFSET_BITS=%d\n"
           "sizeof(int) = %d\n"
           "sizeof(long) = %d\n"
           "sizeof(float) = %d\n"
           "sizeof(double) = %d\n"
           "sizeof(void *) = %d\n"
           "sizeof(off_t) = %d\n",
           int(sizeof(off_t) * 8), int(sizeof(int)), int(sizeof(long)),
           int(sizeof(float)), int(sizeof(double)), int(sizeof(void *)),
           int(sizeof(off_t)));
  return text;
}

void PrintCompilerInfo() {
  fputs(CompilerInfoText().c_str(), stdout);
  fflush(stdout);
  ExitProcess(0);
}

// GetArgList includes the words read from option files, so the logged command line shows the
// expanded list. Only the first word is written without a leading space.
void LogStartBlock() {
  const std::vector<std::string> &words = GetArgList();
  for (size_t i = 0; i < words.size(); ++i)
    Log(i == 0 ? "%s" : " %s", words[i].c_str());
  Log("\n");
  Log("Started %s", LocalDateLine().c_str());
  Log("Version 1.0.%s\n", kRevisionText);
  Log("\n");
}

// Options come in long-name byte order. A kLoggedWhenGiven option is skipped unless given, so a
// plain run logs the same lines whichever tool options exist.
void LogOptions() {
  for (const auto &entry : GetOptionSet()) {
    const OptionInfo &info = entry.second;
    if (info.ListedOnlyWhenGiven && !*info.Given) continue;
    Log("%s = %s\n", info.LongName.c_str(), OptionValueText(info).c_str());
  }
}
