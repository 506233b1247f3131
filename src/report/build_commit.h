// The commit the program was built from, as `git describe --always --dirty`
// gave it at build time, or "exported" when built outside git. Shown on the
// HTML pages only: --version and the log keep their own line.
#pragma once

namespace report {

extern const char *const kBuildCommit;

}  // namespace report
