// The option set behind options.h: definitions, lookup and value
// conversion, shared by the parser and the reports (--help, --logopts).
// Used only inside src/util and by its tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "util/option_row.h"

enum class OptionType { kFlag, kToggle, kUint, kFloat, kStr };

struct OptionInfo {
  // Value binding: the one pointer that matches Type is set.
  bool *BoolValue = nullptr;
  unsigned *UintValue = nullptr;
  double *FloatValue = nullptr;
  std::string *StrValue = nullptr;
  bool *Given = nullptr;
  std::string LongName;
  // Exactly one character; "-" means there is no short form.
  std::string ShortName;
  OptionType Type = OptionType::kFlag;
  std::string Help;
  // The rest of the option's row in util/option_table.h.
  option_row::Group Group = option_row::kOutput;
  unsigned Commands = 0;  // option_row::Commands bits
  // Left out of the --logopts listing unless given.
  bool ListedOnlyWhenGiven = false;
  bool SetBySamples = false;
  std::string Needs;  // empty: needs no other option
  // Place in the table, which orders the checks of what each option needs.
  unsigned Row = 0;
};

// Ordered by long name in byte order; every walk over options uses it.
using OptionSet = std::map<std::string, OptionInfo>;
const OptionSet &GetOptionSet();

// Empties the set and defines every option of the program's table, which
// also puts every variable back to its default and clears its given flag.
void DefineAllOptions();
// The Define*Option functions define an option by its value alone, with
// the row's other words at their defaults (a test defines options so).
void ClearOptionSet();

void DefineFlagOption(const std::string &long_name,
                      const std::string &short_name, const std::string &help,
                      bool *value, bool *given);
void DefineToggleOption(const std::string &long_name,
                        const std::string &short_name, bool default_value,
                        const std::string &help, bool *value, bool *given);
void DefineUintOption(const std::string &long_name,
                      const std::string &short_name, unsigned default_value,
                      const std::string &help, unsigned *value, bool *given);
void DefineFloatOption(const std::string &long_name,
                       const std::string &short_name, double default_value,
                       const std::string &help, double *value, bool *given);
// A null default means the empty string.
void DefineStrOption(const std::string &long_name,
                     const std::string &short_name, const char *default_value,
                     const std::string &help, std::string *value, bool *given);
// Checks a definition against the set (Die on conflict) and inserts it.
void AddOption(const OptionInfo &info);

// The option named `name`, or for a toggle "no" + its name. Not found:
// CmdLineError when `must_exist`, otherwise null.
const OptionInfo *FindOption(const std::string &name, bool must_exist);
// The first option whose short letter is `letter`, or null.
const OptionInfo *FindShortOption(char letter);

// Marks the option given and stores `text` converted to its type; values
// that are not exactly a number of the type are command-line errors.
void SetOptionValue(const OptionInfo &info, const std::string &text);

// The titles of the --help groups in the order --help lists them, and the
// title of the group `long_name` is listed under ("" for no option).
std::vector<std::string> OptionGroupTitles();
std::string OptionGroupTitle(const std::string &long_name);

// The --help text, as PrintHelp writes it: per group a title line, then
// its options in set order.
std::string HelpText();
[[noreturn]] void PrintHelp();
// The lines of --compilerinfo.
std::string CompilerInfoText();
[[noreturn]] void PrintCompilerInfo();

// The log's start block: the argument list, start date and version.
void LogStartBlock();
