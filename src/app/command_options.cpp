// The per-command refusals, read from the commands and needs of each
// option's row in the option table.
#include "app/command_options.h"

#include <algorithm>
#include <vector>

#include "util/log.h"
#include "util/options.h"

namespace app {

namespace {

// Maps a command to its bit in the option table's command mask. The switch names all five
// commands, so the final 0 is reached only for a value outside the enum; an option then belongs to
// nothing.
unsigned BitOf(Command command) {
  switch (command) {
    case Command::kSimulate: return option_row::kSim;
    case Command::kPrepare: return option_row::kPrep;
    case Command::kScore: return option_row::kScore;
    case Command::kLearnProfile: return option_row::kLearn;
    case Command::kReadStats: return option_row::kStats;
  }
  return 0;
}

}  // namespace

const char *CommandName(Command command) {
  switch (command) {
    case Command::kSimulate: return "a simulation";
    case Command::kPrepare: return "--prepare";
    case Command::kScore: return "--score";
    case Command::kLearnProfile: return "--learn_profile";
    case Command::kReadStats: return "--read_stats";
  }
  return "";
}

// Joins the owning commands in enum order with " and of ", so the refusal reads e.g. "an option of
// a simulation and of --score". An option not in the table gets an empty string.
std::string OptionOwners(const std::string &long_name) {
  const unsigned commands = OptionCommands(long_name);
  std::string owners;
  for (Command command :
       {Command::kSimulate, Command::kPrepare, Command::kScore,
        Command::kLearnProfile, Command::kReadStats}) {
    if ((commands & BitOf(command)) == 0) continue;
    if (!owners.empty()) owners += " and of ";
    owners += CommandName(command);
  }
  return owners;
}

bool OptionBelongsTo(const std::string &long_name, Command command) {
  return (OptionCommands(long_name) & BitOf(command)) != 0;
}

// Stops at the first given option that the table does not give to this command.
void RefuseForeignOptions(Command command) {
  for (const std::string &name : GivenOptionNames()) {
    if (OptionBelongsTo(name, command)) continue;
    Die("--%s is an option of %s, not of %s", name.c_str(),
        OptionOwners(name).c_str(), CommandName(command));
  }
}

void RefuseOptionsWithout(const std::string &needed, const std::string &exempt) {
  // std::binary_search below needs `given` sorted in byte order.
  const std::vector<std::string> given = GivenOptionNames();  // byte order
  for (const std::string &name : OptionsNeeding(needed))
    if (name != exempt && std::binary_search(given.begin(), given.end(), name))
      Die("--%s needs --%s", name.c_str(), needed.c_str());
}

}  // namespace app
