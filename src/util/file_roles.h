// Guards the user's files. The run creates its outputs (and the log) before
// it reads its inputs, so a typo such as --output naming the input file would
// empty that file before it is read, and two outputs naming one file would
// write over each other. Before anything is created, every file the run will
// write is checked against every file it will read and against the other
// written ones; a clash ends the run through Die with nothing touched.
#pragma once

#include <string>
#include <vector>

// One file named on the command line and what it is for.
struct FileRole {
  std::string Role;  // "--input", "--output", ... or "file:" for option files
  std::string Name;  // the file name as the user gave it
};

// The option parser records every option file it reads ("file:" words), and
// forgets them when it starts a new parse.
void NoteOptionFileRead(const std::string &file_name);
void ForgetOptionFilesRead();

// The files of the parsed options that are given and non-empty: the read
// ones (option files last), and the written ones in role-table order.
std::vector<FileRole> ReadFileRoles();
std::vector<FileRole> WrittenFileRoles();

// True when the two names are one regular file, or one path that does not
// exist yet. Non-regular files (/dev/null, terminals, FIFOs) never clash.
bool SameRegularFile(const std::string &name_a, const std::string &name_b);

// The message for the first clash, or empty when every role has its own
// file. A written file that is also read comes before two written ones:
//   "--output would overwrite --input (mine.fa)"
//   "--output and --accout name the same file (same.fa)"
std::string FindFileRoleClash(const std::vector<FileRole> &read,
                              const std::vector<FileRole> &written);

// Dies with FindFileRoleClash's message for the parsed options, if any.
void CheckFileRoles();
