// Command-line options. Each option has a process-wide value opt_<name> and
// a given flag optgiven_<name>, both from its row of util/option_table.h.
// They are read-only to the rest of the program: only the parser writes
// them.
#pragma once

#include <string>
#include <vector>

#include "util/option_row.h"
#include "util/revision.h"

#define MIVRA_FLAG(name, ...)  \
  extern const bool &opt_##name; \
  extern const bool &optgiven_##name;
#define MIVRA_TOGGLE(name, ...)  \
  extern const bool &opt_##name; \
  extern const bool &optgiven_##name;
#define MIVRA_UINT(name, ...)        \
  extern const unsigned &opt_##name; \
  extern const bool &optgiven_##name;
#define MIVRA_FLOAT(name, ...)     \
  extern const double &opt_##name; \
  extern const bool &optgiven_##name;
#define MIVRA_STR(name, ...)            \
  extern const std::string &opt_##name; \
  extern const bool &optgiven_##name;
#include "util/option_table.h"
#undef MIVRA_FLAG
#undef MIVRA_TOGGLE
#undef MIVRA_UINT
#undef MIVRA_FLOAT
#undef MIVRA_STR

// Defines every option, parses the arguments and option files, answers
// --help and --compilerinfo (both exit), opens the log and writes its start
// block, and lists the options in the log with --logopts.
void ParseCommandLine(int argc, char **argv);

// The short usage shown when the program is started with no argument at
// all: the README's main commands and a pointer to --help.
std::string UsageText();

// The command-line words, word 0 the program name, followed by the words
// read from option files.
const std::vector<std::string> &GetArgList();

// Splits `text` at `sep`; the NUL character means white space.
void Split(const std::string &text, std::vector<std::string> &fields,
           char sep);

// The long names of every option, and of those given, in byte order.
std::vector<std::string> OptionNames();
std::vector<std::string> GivenOptionNames();

// The words that give option `long_name` its parsed value on a command line
// of this program, so that a run it starts parses exactly the same value:
// {"--k", "12"}, a number in the fewest digits (up to 17) that read back to
// the same double, a toggle "--name" or "--noname", a flag "--name". Empty
// when the option was not given.
std::vector<std::string> OptionWords(const std::string &long_name);

// What the row of `long_name` says (see util/option_table.h): the
// option_row::Commands bits of the commands that take it (0: no such
// option), and whether a --samples run sets it itself.
unsigned OptionCommands(const std::string &long_name);
bool OptionSetBySamples(const std::string &long_name);

// The options whose row says they need `needed`, in table order.
std::vector<std::string> OptionsNeeding(const std::string &needed);

// Writes every option's value to the log.
void LogOptions();


// Test seam: restores every option to its default and parses `words` (word 0
// the program name) with the same rules, but without the actions that follow
// parsing (help, compiler info, log, option listing).
void ParseOptionsForTest(const std::vector<std::string> &words);
