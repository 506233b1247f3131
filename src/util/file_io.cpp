// Reading, writing and positioning streams of the stdio layer.
#define _FILE_OFFSET_BITS 64

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>

#include "util/files.h"
#include "util/log.h"

// Reads a line of any length; the '\n' is not stored and every '\r' is dropped, wherever it
// stands. Returns false only at end of file with nothing read, so a last line without a line end
// still counts. A read error dies.
bool ReadLineStdioFile(FILE *f, std::string &line) {
  line.clear();
  for (;;) {
    int c = getc(f);
    if (c == EOF) {
      if (feof(f)) return !line.empty();
      DieOnStream("read", f, errno);
    }
    if (c == '\r') continue;
    if (c == '\n') return true;
    line.push_back(char(c));
  }
}

// The buffer must hold the whole line and its '\n', or this dies, as it does for a last line
// without one. With "abc\r\n", length is 5; the '\n' and the '\r' before it are cleared, leaving
// "abc". Returns false at end of file.
bool ReadLineStdioFile(FILE *f, char *buffer, int bytes) {
  if (bytes < 0) Die("ReadLineStdioFile: Bytes < 0");
  char *result = fgets(buffer, bytes, f);
  if (result == nullptr) {
    if (feof(f)) return false;
    if (ferror(f)) DieOnStream("read", f, errno);
    Die("ReadLineStdioFile: fgets=0, feof=0, ferror=0");
  }
  if (result != buffer) Die("ReadLineStdioFile: fgets != Buffer");
  size_t length = strlen(buffer);
  if (length == 0 || buffer[length - 1] != '\n')
    Die("ReadLineStdioFile: line too long or missing end-of-line");
  buffer[length - 1] = 0;
  if (length > 1 && (buffer[length - 2] == '\r' || buffer[length - 2] == '\n'))
    buffer[length - 2] = 0;
  return true;
}

// Exactly `bytes` or death; the message tells a stream error from an early end of file.
void ReadStdioFile(FILE *f, void *buffer, int bytes) {
  if (f == nullptr) Die("ReadStdioFile failed, f=NULL");
  int bytes_read = int(fread(buffer, 1, size_t(bytes), f));
  if (bytes_read != bytes) {
    // Saved before LogStdioFileState, whose calls can change errno.
    int error = errno;
    bool failed = ferror(f) != 0;
    LogStdioFileState(f);
    if (failed) DieOnStream("read", f, error);
    Die("Cannot read %s: it ended after %d of the %d bytes expected",
        StdioFileName(f).c_str(), bytes_read, bytes);
  }
}

// May return fewer than `bytes` at end of file; only a stream error dies.
size_t ReadStdioFileUpTo(FILE *f, void *buffer, size_t bytes) {
  if (f == nullptr) Die("ReadStdioFile failed, f=NULL");
  size_t bytes_read = fread(buffer, 1, bytes, f);
  if (bytes_read != bytes && ferror(f)) {
    int error = errno;
    LogStdioFileState(f);
    DieOnStream("read", f, error);
  }
  return bytes_read;
}

void WriteStdioFile(FILE *f, const void *buffer, int bytes) {
  if (f == nullptr) Die("WriteStdioFile failed, f=NULL");
  int bytes_written = int(fwrite(buffer, 1, size_t(bytes), f));
  if (bytes_written != bytes) {
    int error = errno;
    LogStdioFileState(f);
    DieOnStream("write", f, error);
  }
}

void ReadStdioFile(FILE *f, int64_t pos, void *buffer, int bytes) {
  SetStdioFilePos(f, pos);
  ReadStdioFile(f, buffer, bytes);
}

void WriteStdioFile(FILE *f, int64_t pos, const void *buffer, int bytes) {
  SetStdioFilePos(f, pos);
  WriteStdioFile(f, buffer, bytes);
}

void SetStdioFilePos(FILE *f, int64_t pos) {
  if (f == nullptr) Die("SetStdioFilePos failed, f=NULL");
  int seek_result = fseeko(f, off_t(pos), SEEK_SET);
  off_t new_pos = ftello(f);
  // Both are checked: a seek can report success yet leave the stream elsewhere.
  if (seek_result != 0 || new_pos != pos) {
    LogStdioFileState(f);
    // The message shows positions by their low 32 bits (%d): its text is
    // part of the log that runs are compared by.
    Die("SetStdioFilePos(%d) failed, Ok=%d NewPos=%d", int(pos), seek_result,
        int(new_pos));
  }
}

int64_t GetStdioFilePos(FILE *f) {
  off_t pos = ftello(f);
  if (pos < 0) DieOnStream("find the position in", f, errno);
  return int64_t(pos);
}

// Seeks to the end for the size, then restores the previous position.
int64_t GetFileSize(FILE *f) {
  off_t saved_pos = ftello(f);
  if (saved_pos < 0) DieOnStream("find the position in", f, errno);
  if (fseeko(f, 0, SEEK_END) < 0)
    DieOnStream("find the position in", f, errno);
  off_t size = ftello(f);
  if (size < 0) DieOnStream("find the position in", f, errno);
  SetStdioFilePos(f, int64_t(saved_pos));
  return int64_t(size);
}

bool IsSeekableStdioFile(FILE *f) {
  struct stat st;
  // A failing fstat counts as seekable, so that the seek itself reports the error.
  if (fstat(fileno(f), &st) != 0) return true;  // let the seek report it
  // Pipes, sockets and character devices cannot be positioned.
  return !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode));
}

void LogStdioFileState(FILE *f) {
  off_t pos = ftello(f);
  // A zero move: it does not change the position, and its result shows whether the stream can
  // seek.
  int seek_result = fseeko(f, 0, SEEK_CUR);
  int fd = fileno(f);
  Log("FILE *     %p\n", (void *)f);
  Log("fileno     %d\n", fd);
  Log("feof       %d\n", feof(f));
  Log("ferror     %d\n", ferror(f));
  Log("ftell      %ld\n", long(pos));
  Log("fseek      %ld\n", long(seek_result));
}
