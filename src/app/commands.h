// The commands of the program and what each one does when run. Each
// command checks its own options first and refuses the options of another
// command (see command_options.h) before it creates any file.
#pragma once

namespace app {

enum class Command { kSimulate, kPrepare, kScore, kLearnProfile, kReadStats };

// Which command the given options ask for.
Command ChosenCommand();

// Each returns the process's exit status.
int RunSimulateCommand();
int RunPrepareCommand();
int RunScoreCommand();
int RunLearnProfileCommand();
int RunReadStatsCommand();

}  // namespace app
