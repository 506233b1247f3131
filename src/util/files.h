// Stdio file layer: no file operation fails quietly. Every failure ends the
// run through Die with a message naming the file (or the operation, where
// there is no file) and the system's reason.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

FILE *CreateStdioFile(const std::string &file_name);  // "wb+", truncates
// Creates `file_name` but names it `shown_name` in every message: a file
// written under a staging name is the user's file to them.
FILE *CreateStdioFile(const std::string &file_name,
                      const std::string &shown_name);
FILE *OpenStdioFile(const std::string &file_name);    // "rb"
void CloseStdioFile(FILE *f);                         // null is ignored
// The name a stream was opened under by this layer, for messages;
// "(descriptor N)" for a stream it did not open.
std::string StdioFileName(FILE *f);
// strerror's text, or a plain "input/output error" when errno was 0.
std::string SystemReason(int error);
// Ends the run with "Cannot <Action> <file>: <reason>" for stream f.
[[noreturn]] void DieOnStream(const char *Action, FILE *f, int error);

// One line without its line-end characters ('\r' dropped anywhere); false at
// end of file with nothing read.
bool ReadLineStdioFile(FILE *f, std::string &line);
// Line into a caller's buffer through fgets.
bool ReadLineStdioFile(FILE *f, char *buffer, int bytes);

void ReadStdioFile(FILE *f, void *buffer, int bytes);
// Up to `bytes` bytes, fewer only at the end of the data (a pipe is read
// until it has given them all or its writer has closed it); a read error is
// fatal with the message of ReadStdioFile.
size_t ReadStdioFileUpTo(FILE *f, void *buffer, size_t bytes);
void WriteStdioFile(FILE *f, const void *buffer, int bytes);
void ReadStdioFile(FILE *f, int64_t pos, void *buffer, int bytes);
void WriteStdioFile(FILE *f, int64_t pos, const void *buffer, int bytes);
void SetStdioFilePos(FILE *f, int64_t pos);
int64_t GetStdioFilePos(FILE *f);
int64_t GetFileSize(FILE *f);
// False for a pipe, FIFO, socket or character device: a stream that can be
// read only once, front to back, and has no size to seek to.
bool IsSeekableStdioFile(FILE *f);
void LogStdioFileState(FILE *f);

// Whole file into a malloc'd block (caller frees with free()).
unsigned char *ReadAllStdioFile(const std::string &file_name, int64_t &size);
void RenameStdioFile(const std::string &old_name, const std::string &new_name);

// Ends the run with "Cannot create <file>: <reason>" when `file_name` could
// not be created (its folder missing or not writable, or the name taken by a
// folder): lets a run refuse an output before it spends any time.
void CheckCanCreate(const std::string &file_name);
void DeleteStdioFile(const std::string &file_name);
void FlushStdioFile(FILE *f);
