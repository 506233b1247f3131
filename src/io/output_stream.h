// The output of a run as a stdio stream, for the writers that print their
// tables and FASTA with fprintf: staged like every output (output_files.h),
// and gzip when the name ends in ".gz", as the user asked by naming it.
#pragma once

#include <cstdio>
#include <string>

namespace io {

FILE *CreateOutputFile(const std::string &path);
// The bytes go out as written whatever the name: for a file that already
// holds gzip data.
FILE *CreateRawOutputFile(const std::string &path);
// Completes the file (a failed write ends the run naming it); it goes into
// place with the run's other outputs. Null is ignored.
void CloseOutputFile(FILE *f);

// The output `to`, a byte-for-byte copy of the file `from`.
void CopyToOutput(const std::string &from, const std::string &to);

}  // namespace io
