// Build constants shown by --version, --svnmods and the reports.
#pragma once

extern const char *const kRevisionText;
extern const char *const kLocalModsText;
