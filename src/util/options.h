// Command-line options. Each option has a process-wide value opt_<name> and
// a given flag optgiven_<name>. They are read-only to the rest of the
// program: only the parser writes them.
#pragma once

#include <string>
#include <vector>

#include "util/revision.h"

#define MIVRA_FLAG(name, short_name, help) \
  extern const bool &opt_##name;           \
  extern const bool &optgiven_##name;
#define MIVRA_TOGGLE(name, def, help) \
  extern const bool &opt_##name;      \
  extern const bool &optgiven_##name;
#define MIVRA_UINT(name, def, help) \
  extern const unsigned &opt_##name; \
  extern const bool &optgiven_##name;
#define MIVRA_FLOAT(name, def, help) \
  extern const double &opt_##name;   \
  extern const bool &optgiven_##name;
#define MIVRA_STR(name, def, help)      \
  extern const std::string &opt_##name; \
  extern const bool &optgiven_##name;
#include "util/option_table.h"
#include "util/option_table_more.h"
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

// Writes every option's value to the log.
void LogOptions();


// Test seam: restores every option to its default and parses `words` (word 0
// the program name) with the same rules, but without the actions that follow
// parsing (help, compiler info, log, option listing).
void ParseOptionsForTest(const std::vector<std::string> &words);
