// The outputs of a run appear together or not at all. Every output is
// written under a staging name in its own folder (a rename within one file
// system is atomic) and stays there until the run commits them all; a run
// that fails (Die), or is stopped by SIGINT, SIGTERM or SIGHUP, removes the
// staging files and the folders it made, so that whatever stood under the
// final names before the run is left as it was. The log is not an output in
// this sense: it says what happened and is written as the run goes.
#pragma once

#include <string>

namespace io {

// From now on, a finished output waits for CommitOutputs instead of being
// renamed as soon as it is complete, and SIGINT, SIGTERM and SIGHUP remove
// the staging files before ending the process by the same signal (status
// 128+N to the shell). The program calls it once, before any output.
void HoldOutputsUntilCommit();

// The name to write `file_name` under until it is committed. Only a regular
// file (or a name not yet taken) is staged: a symbolic link, device or pipe
// such as /dev/stdout is written directly, since renaming over it would
// replace the link or device entry itself.
std::string StageOutput(const std::string &file_name);

// The staged file is complete. Outside a held run it is renamed into place
// now (a program or test that writes one file); in a held run at commit.
void FinishOutput(const std::string &staging_name);

// Renames every finished output into place, in the order they were staged,
// and forgets the folders the run made. A stop signal that arrives while
// this runs waits for it, then ends the process.
void CommitOutputs();

// Removes every staging file not yet committed and the folders the run made
// (once empty). The fatal path calls it on its way out.
void DiscardOutputs();

// Makes `folder` and the folders above it that are missing; those made are
// removed again if the run fails. 0, or the errno of the mkdir that failed.
int MakeOutputFolder(const std::string &folder);

}  // namespace io
