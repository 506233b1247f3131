// Which command each option belongs to. An option given to a command it
// does not belong to ends the run with one line naming it, instead of being
// silently ignored.
#pragma once

#include <string>

#include "app/commands.h"

namespace app {

// Ends the run (status 1) when an option of another command was given.
void RefuseForeignOptions(Command command);

// Ends the run when an option whose row needs `needed` was given, naming
// the first in table order: "--<name> needs --<needed>". The caller knows
// when `needed` is missing (--fastqout empty, --samples not given).
// `exempt`: an option that does not need it in this run.
void RefuseOptionsWithout(const std::string &needed, const std::string &exempt = "");

// The commands `long_name` belongs to, as the refusal names them ("a
// simulation", "--prepare", "--score", joined by " and "); empty for an
// option that is not in the table. Exposed for the table's own test.
std::string OptionOwners(const std::string &long_name);

// Whether the table gives `long_name` to `command`.
bool OptionBelongsTo(const std::string &long_name, Command command);

// The command's name as the refusal says it.
const char *CommandName(Command command);

}  // namespace app
