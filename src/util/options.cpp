// The option variables and the option set: definitions, lookup and the
// conversion of values. Only the parser writes the variables; the rest of
// the program sees them through const references.
#include "util/options.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "util/decimal.h"
#include "util/log.h"
#include "util/option_set.h"

namespace {

// Every option's value and given flag. The values start at their defaults
// so that code run before parsing (tests, mostly) sees sensible settings.
struct OptionStore {
// Each flag starts false whatever the table says, and every entry in this struct also gets a
// given_ companion that records whether the command line named it.
#define MIVRA_FLAG(name, ...) \
  bool name = false;          \
  bool given_##name = false;
// A toggle, unlike a flag, starts at the table's default, so its "no" form can turn a true default
// off.
#define MIVRA_TOGGLE(name, def, ...) \
  bool name = def;                   \
  bool given_##name = false;
#define MIVRA_UINT(name, def, ...) \
  unsigned name = def;             \
  bool given_##name = false;
#define MIVRA_FLOAT(name, def, ...) \
  double name = def;                \
  bool given_##name = false;
#define MIVRA_STR(name, def, ...) \
  std::string name = def;         \
  bool given_##name = false;
#include "util/option_table.h"
#undef MIVRA_FLAG
#undef MIVRA_TOGGLE
#undef MIVRA_UINT
#undef MIVRA_FLOAT
#undef MIVRA_STR
};
// The one instance behind every option: the const references defined below and the pointers held
// in g_OptionSet all point into it.
OptionStore g_Store;

// Keyed by long name. The functions below look up by key, and OptionsNeeding re-sorts by Row when
// table order matters.
OptionSet g_OptionSet;

// Indexed by option_row::Group, so these titles must stay in the same order as that enum's values
// and number exactly kGroupCount.
const char *const kGroupTitles[option_row::kGroupCount] = {
    "Files",      "Simulation", "Alignment", "Benchmark",
    "Sequencing", "Real runs",  "Samples",   "Output"};

// Clears *given as well as filling the record, so defining an option again also forgets that it
// was given.
OptionInfo MakeInfo(const std::string &long_name, const std::string &short_name,
                    OptionType type, const std::string &help, bool *given) {
  OptionInfo info;
  info.LongName = long_name;
  info.ShortName = short_name;
  info.Type = type;
  info.Help = help;
  info.Given = given;
  *given = false;
  return info;
}

// Declared noreturn, so the parsers below treat a call here as the end of their path and never use
// a value after it.
[[noreturn]] void InvalidValue(const OptionInfo &info,
                               const std::string &text) {
  CmdLineError("Invalid value '%s' for --%s", text.c_str(),
               info.LongName.c_str());
}

// Decimal digits only, within 32 bits; a leading '-' gets its own message.
unsigned ParseUintValue(const OptionInfo &info, const std::string &text) {
  // The sign is checked first so that "-3" gets the message about negatives rather than the
  // generic invalid-value one.
  if (!text.empty() && text[0] == '-')
    CmdLineError("Option --%s cannot be negative", info.LongName.c_str());
  unsigned value = 0;
  if (!ParseDecimalUnsigned(text, value)) InvalidValue(info, text);
  return value;
}

// The whole text must be one finite number, as the C library reads it:
// option values keep the design's strtod rules (a hexadecimal float such as
// 0x1p-3 included), unlike the data files, which are decimal only.
double ParseFloatValue(const OptionInfo &info, const std::string &text) {
  // Both checks are needed here. strtod skips leading whitespace, so " 0.5" would otherwise pass.
  // Empty text would also pass, because end equals begin plus zero and strtod returns 0.
  if (text.empty() || isspace((unsigned char)text[0])) InvalidValue(info, text);
  const char *begin = text.c_str();
  char *end = nullptr;
  double value = strtod(begin, &end);
  // Trailing text such as "0.5x" leaves end one character short and is rejected. "1e999" overflows
  // to infinity and fails isfinite, as does "inf".
  if (end != begin + text.size() || !std::isfinite(value))
    InvalidValue(info, text);
  return value;
}

}  // namespace

// The program-wide names opt_X and optgiven_X are read-only aliases of g_Store, so they always
// show the parser's latest write.
#define MIVRA_FLAG(name, ...)          \
  const bool &opt_##name = g_Store.name; \
  const bool &optgiven_##name = g_Store.given_##name;
#define MIVRA_TOGGLE(name, ...)          \
  const bool &opt_##name = g_Store.name; \
  const bool &optgiven_##name = g_Store.given_##name;
#define MIVRA_UINT(name, ...)                \
  const unsigned &opt_##name = g_Store.name; \
  const bool &optgiven_##name = g_Store.given_##name;
#define MIVRA_FLOAT(name, ...)             \
  const double &opt_##name = g_Store.name; \
  const bool &optgiven_##name = g_Store.given_##name;
#define MIVRA_STR(name, ...)                    \
  const std::string &opt_##name = g_Store.name; \
  const bool &optgiven_##name = g_Store.given_##name;
#include "util/option_table.h"
#undef MIVRA_FLAG
#undef MIVRA_TOGGLE
#undef MIVRA_UINT
#undef MIVRA_FLOAT
#undef MIVRA_STR

const char *const kRevisionText = "exported";
const char *const kLocalModsText = "";

const OptionSet &GetOptionSet() { return g_OptionSet; }

// Empties only the set. The values in g_Store keep whatever they last held until DefineAllOptions
// resets them.
void ClearOptionSet() { g_OptionSet.clear(); }

std::vector<std::string> OptionNames() {
  std::vector<std::string> names;
  for (const auto &entry : g_OptionSet) names.push_back(entry.first);
  return names;
}

// An entry with no given pointer counts as not given.
std::vector<std::string> GivenOptionNames() {
  std::vector<std::string> names;
  for (const auto &[name, info] : g_OptionSet)
    if (info.Given != nullptr && *info.Given) names.push_back(name);
  return names;
}

// Rebuilds the command-line words for one given option, so a run can be logged or repeated. An
// unknown or ungiven name yields no words.
std::vector<std::string> OptionWords(const std::string &long_name) {
  const auto found = g_OptionSet.find(long_name);
  if (found == g_OptionSet.end()) return {};
  const OptionInfo &info = found->second;
  if (info.Given == nullptr || !*info.Given) return {};
  const std::string name = "--" + info.LongName;
  switch (info.Type) {
    case OptionType::kFlag:
      return {name};
    case OptionType::kToggle:
      // A toggle given as false is written in its "no" form, e.g. a toggle named foo set off comes
      // out as --nofoo.
      return {*info.BoolValue ? name : "--no" + info.LongName};
    case OptionType::kUint:
      return {name, std::to_string(*info.UintValue)};
    case OptionType::kFloat: {
      // The fewest digits that read back to the same double, at most 17.
      constexpr int kFewestDigits = 15, kMostDigits = 17;
      // Forty bytes hold any %.17g output of a double, which is at most about 24 characters.
      char text[40];
      // For example, 0.1 prints as "0.1" at 15 digits and reads back equal, so the loop stops
      // there. If no width matches, text keeps the 17-digit form, which round-trips for IEEE
      // doubles.
      for (int digits = kFewestDigits; digits <= kMostDigits; ++digits) {
        snprintf(text, sizeof text, "%.*g", digits, *info.FloatValue);
        if (strtod(text, nullptr) == *info.FloatValue) break;
      }
      return {name, text};
    }
    case OptionType::kStr:
      return {name, *info.StrValue};
  }
  // Reached only if Type holds a value outside the five handled cases.
  return {};
}

namespace {

// Gives the option just defined the rest of its row.
void SetRowWords(const std::string &long_name, option_row::Group group,
                 unsigned commands, option_row::Listing listing,
                 option_row::SamplesRun samples, const char *needs,
                 unsigned row) {
  // at() requires the option to be in the set already, so each row's words must be set after its
  // Define call, as MIVRA_ROW does.
  OptionInfo &info = g_OptionSet.at(long_name);
  info.Group = group;
  info.Commands = commands;
  info.ListedOnlyWhenGiven = (listing == option_row::kLoggedWhenGiven);
  info.SetBySamples = (samples == option_row::kSetBySamples);
  info.Needs = needs;
  info.Row = row;
}

}  // namespace

// The set is cleared first so that a second call does not hit the "defined twice" check. Each
// Define call also resets its value to the default and its given flag to false, so calling this
// again restores a fresh state.
void DefineAllOptions() {
  using namespace option_row;
  ClearOptionSet();
  unsigned row = 0;
// Row counts entries in table order, which is later used to list options in the order the table
// declares them rather than in key order.
#define MIVRA_ROW(name, group, commands, listing, samples, needs) \
  SetRowWords(#name, group, commands, listing, samples, needs, row++);
// Only flags take a short name from the table. Every other kind is defined with "-", meaning no
// short form.
#define MIVRA_FLAG(name, short_name, group, commands, listing, samples, \
                   needs, help)                                         \
  DefineFlagOption(#name, short_name, help, &g_Store.name,              \
                   &g_Store.given_##name);                              \
  MIVRA_ROW(name, group, commands, listing, samples, needs)
#define MIVRA_TOGGLE(name, def, group, commands, listing, samples, needs, \
                     help)                                                \
  DefineToggleOption(#name, "-", def, help, &g_Store.name,                \
                     &g_Store.given_##name);                              \
  MIVRA_ROW(name, group, commands, listing, samples, needs)
#define MIVRA_UINT(name, def, group, commands, listing, samples, needs, \
                   help)                                                \
  DefineUintOption(#name, "-", def, help, &g_Store.name,                \
                   &g_Store.given_##name);                              \
  MIVRA_ROW(name, group, commands, listing, samples, needs)
#define MIVRA_FLOAT(name, def, group, commands, listing, samples, needs, \
                    help)                                                \
  DefineFloatOption(#name, "-", def, help, &g_Store.name,                \
                    &g_Store.given_##name);                              \
  MIVRA_ROW(name, group, commands, listing, samples, needs)
#define MIVRA_STR(name, def, group, commands, listing, samples, needs, help) \
  DefineStrOption(#name, "-", def, help, &g_Store.name,                      \
                  &g_Store.given_##name);                                    \
  MIVRA_ROW(name, group, commands, listing, samples, needs)
#include "util/option_table.h"
#undef MIVRA_ROW
#undef MIVRA_FLAG
#undef MIVRA_TOGGLE
#undef MIVRA_UINT
#undef MIVRA_FLOAT
#undef MIVRA_STR
}

std::vector<std::string> OptionGroupTitles() {
  return std::vector<std::string>(std::begin(kGroupTitles),
                                  std::end(kGroupTitles));
}

// An unknown name gives an empty title rather than an error.
std::string OptionGroupTitle(const std::string &long_name) {
  const auto found = g_OptionSet.find(long_name);
  return found == g_OptionSet.end() ? "" : kGroupTitles[found->second.Group];
}

// An unknown name gives 0.
unsigned OptionCommands(const std::string &long_name) {
  const auto found = g_OptionSet.find(long_name);
  return found == g_OptionSet.end() ? 0 : found->second.Commands;
}

bool OptionSetBySamples(const std::string &long_name) {
  const auto found = g_OptionSet.find(long_name);
  return found != g_OptionSet.end() && found->second.SetBySamples;
}

// Collects the options whose Needs matches, then sorts them by Row, so that the result follows
// table order, not the set's key order.
std::vector<std::string> OptionsNeeding(const std::string &needed) {
  std::vector<const OptionInfo *> rows;
  for (const auto &entry : g_OptionSet)
    if (entry.second.Needs == needed) rows.push_back(&entry.second);
  std::sort(rows.begin(), rows.end(),
            [](const OptionInfo *a, const OptionInfo *b) {
              return a->Row < b->Row;
            });
  std::vector<std::string> names;
  for (const OptionInfo *info : rows) names.push_back(info->LongName);
  return names;
}

// Each Define function writes the default into the caller's variable before registering. A later
// parse overwrites it through the stored pointer.
void DefineFlagOption(const std::string &long_name,
                      const std::string &short_name, const std::string &help,
                      bool *value, bool *given) {
  OptionInfo info =
      MakeInfo(long_name, short_name, OptionType::kFlag, help, given);
  *value = false;
  info.BoolValue = value;
  AddOption(info);
}

void DefineToggleOption(const std::string &long_name,
                        const std::string &short_name, bool default_value,
                        const std::string &help, bool *value, bool *given) {
  OptionInfo info =
      MakeInfo(long_name, short_name, OptionType::kToggle, help, given);
  *value = default_value;
  info.BoolValue = value;
  AddOption(info);
}

void DefineUintOption(const std::string &long_name,
                      const std::string &short_name, unsigned default_value,
                      const std::string &help, unsigned *value, bool *given) {
  OptionInfo info =
      MakeInfo(long_name, short_name, OptionType::kUint, help, given);
  *value = default_value;
  info.UintValue = value;
  AddOption(info);
}

void DefineFloatOption(const std::string &long_name,
                       const std::string &short_name, double default_value,
                       const std::string &help, double *value, bool *given) {
  OptionInfo info =
      MakeInfo(long_name, short_name, OptionType::kFloat, help, given);
  *value = default_value;
  info.FloatValue = value;
  AddOption(info);
}

void DefineStrOption(const std::string &long_name,
                     const std::string &short_name, const char *default_value,
                     const std::string &help, std::string *value, bool *given) {
  OptionInfo info =
      MakeInfo(long_name, short_name, OptionType::kStr, help, given);
  *value = (default_value == nullptr) ? "" : default_value;
  info.StrValue = value;
  AddOption(info);
}

// The short name must be exactly one character, with "-" meaning none. This also makes
// ShortName[0] valid in FindShortOption.
void AddOption(const OptionInfo &info) {
  const char *long_name = info.LongName.c_str();
  if (info.ShortName.size() != 1)
    Die("Option --%s has invalid short name (must be one character)",
        long_name);
  if (FindOption(info.LongName, false) != nullptr)
    Die("Option --%s defined twice", long_name);
  char letter = info.ShortName[0];
  // Options without a short form all share "-", so that letter is exempt from the duplicate check.
  if (letter != '-' && FindShortOption(letter) != nullptr)
    Die("Option -%c defined twice", letter);
  // Stored by key. The record keeps pointers to the caller's variables, which must outlive the
  // set.
  g_OptionSet[info.LongName] = info;
}

// A linear scan that also matches the "no" form of a toggle, e.g. "nofoo" finds the toggle foo.
// Whether that form means off is left to the caller.
const OptionInfo *FindOption(const std::string &name, bool must_exist) {
  for (const auto &entry : g_OptionSet) {
    const OptionInfo &info = entry.second;
    if (info.LongName == name) return &info;
    if (info.Type == OptionType::kToggle && "no" + info.LongName == name)
      return &info;
  }
  // Unknown names are a command-line error only when must_exist is set. Otherwise the caller gets
  // nullptr.
  if (must_exist) CmdLineError("Option --%s is invalid", name.c_str());
  return nullptr;
}

const OptionInfo *FindShortOption(char letter) {
  for (const auto &entry : g_OptionSet) {
    const OptionInfo &info = entry.second;
    // Options without a short form are skipped first, so asking for '-' never matches them.
    if (info.ShortName != "-" && info.ShortName[0] == letter) return &info;
  }
  return nullptr;
}

// Given is set before the value is parsed. A bad value then ends the run through CmdLineError, so
// no caller sees a half-set option.
void SetOptionValue(const OptionInfo &info, const std::string &text) {
  *info.Given = true;
  switch (info.Type) {
    case OptionType::kUint:
      *info.UintValue = ParseUintValue(info, text);
      break;
    case OptionType::kFloat:
      *info.FloatValue = ParseFloatValue(info, text);
      break;
    case OptionType::kStr:
      *info.StrValue = text;
      break;
    case OptionType::kFlag:
    case OptionType::kToggle:
      // These take no value; the parser sets them itself.
      *info.BoolValue = true;
      break;
  }
}
