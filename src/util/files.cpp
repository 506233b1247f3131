// Opening, closing and whole-file operations of the stdio layer.
#define _FILE_OFFSET_BITS 64

#include "util/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "util/format.h"
#include "util/log.h"
#include "util/mem.h"

namespace {

// Streams get a larger buffer than the library default; it is kept per
// descriptor number and reused by the next stream with that number.
constexpr int kStreamBufferBytes = 32000;
constexpr int kBufferSlots = 256;
constexpr unsigned kFileOffsetBits = unsigned(sizeof(off_t) * 8);
// ReadAllStdioFile sizes are 32-bit in the callers.
constexpr off_t kReadAllLimit = off_t(1) << 32;

struct BufferTable {
  char *slots[kBufferSlots] = {};
};
BufferTable g_Buffers;

// The name and direction of every stream this layer opened, so that a
// failing read, write or close can say which file and why.
struct OpenStream {
  std::string name;
  bool written = false;
};
struct StreamNames {
  std::mutex lock;
  std::map<FILE *, OpenStream> streams;
};
StreamNames g_Names;

void NoteStream(FILE *f, const std::string &file_name, bool written) {
  std::lock_guard<std::mutex> guard(g_Names.lock);
  g_Names.streams[f] = OpenStream{file_name, written};
}

// The record of `f`, removed; a stream this layer did not open has none.
bool TakeStream(FILE *f, OpenStream &stream) {
  std::lock_guard<std::mutex> guard(g_Names.lock);
  auto at = g_Names.streams.find(f);
  if (at == g_Names.streams.end()) return false;
  stream = at->second;
  g_Names.streams.erase(at);
  return true;
}

FILE *AttachBuffer(FILE *f) {
  int fd = fileno(f);
  if (fd >= 0 && fd < kBufferSlots) {
    if (g_Buffers.slots[fd] == nullptr)
      g_Buffers.slots[fd] = (char *)mymalloc(kStreamBufferBytes);
    setvbuf(f, g_Buffers.slots[fd], _IOFBF, kStreamBufferBytes);
  }
  return f;
}

}  // namespace

FILE *CreateStdioFile(const std::string &file_name) {
  return CreateStdioFile(file_name, file_name);
}

FILE *CreateStdioFile(const std::string &file_name,
                      const std::string &shown_name) {
  FILE *f = fopen(file_name.c_str(), "wb+");
  if (f == nullptr) {
    int error = errno;
    Die("Cannot create %s, errno=%d %s", shown_name.c_str(), error,
        strerror(error));
  }
  NoteStream(f, shown_name, true);
  return AttachBuffer(f);
}

FILE *OpenStdioFile(const std::string &file_name) {
  FILE *f = fopen(file_name.c_str(), "rb");
  if (f == nullptr) {
    int error = errno;
    if (error == EFBIG)
      Die("Cannot open '%s', file too big (off_t=%u bits)", file_name.c_str(),
          kFileOffsetBits);
    Die("Cannot open %s, errno=%d %s", file_name.c_str(), error,
        strerror(error));
  }
  NoteStream(f, file_name, false);
  return AttachBuffer(f);
}

std::string StdioFileName(FILE *f) {
  std::lock_guard<std::mutex> guard(g_Names.lock);
  auto at = g_Names.streams.find(f);
  if (at != g_Names.streams.end()) return at->second.name;
  char text[48];
  snprintf(text, sizeof(text), "(descriptor %d)", f == nullptr ? -1 : fileno(f));
  return text;
}

std::string SystemReason(int error) {
  // Some failures (a short write to a full device reported only by the
  // stream's error flag) leave errno at 0; "Success" would mislead.
  return error == 0 ? "input/output error" : strerror(error);
}

void DieOnStream(const char *Action, FILE *f, int error) {
  Die("Cannot %s %s: %s", Action, StdioFileName(f).c_str(),
      SystemReason(error).c_str());
}

void CloseStdioFile(FILE *f) {
  if (f == nullptr) return;
  int fd = fileno(f);
  OpenStream stream;
  if (!TakeStream(f, stream)) stream.name = StdioFileName(f);
  // A write that failed earlier may have left only the error flag: fclose
  // alone would not always report it.
  bool had_error = ferror(f) != 0;
  errno = 0;
  int result = fclose(f);
  int error = errno;
  if (result != 0 || had_error) {
    const char *verb = stream.written ? "write" : "close";
    Die("Cannot %s %s: %s", verb, stream.name.c_str(),
        SystemReason(error).c_str());
  }
  if (fd >= 0 && fd < kBufferSlots && g_Buffers.slots[fd] != nullptr) {
    myfree(g_Buffers.slots[fd]);
    g_Buffers.slots[fd] = nullptr;
  }
}

void FlushStdioFile(FILE *f) {
  errno = 0;
  if (fflush(f) != 0) DieOnStream("write", f, errno);
}

void RenameStdioFile(const std::string &old_name, const std::string &new_name) {
  if (rename(old_name.c_str(), new_name.c_str()) != 0) {
    int error = errno;
    Die("RenameStdioFile(%s,%s) failed, errno=%d %s", old_name.c_str(),
        new_name.c_str(), error, strerror(error));
  }
}

void CheckCanCreate(const std::string &file_name) {
  struct stat st;
  if (stat(file_name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    Die("Cannot create %s: %s", file_name.c_str(), strerror(EISDIR));
  const size_t slash = file_name.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : file_name.substr(0, slash);
  if (stat(folder.c_str(), &st) != 0)
    Die("Cannot create %s: %s", file_name.c_str(), strerror(errno));
  if (!S_ISDIR(st.st_mode))
    Die("Cannot create %s: %s", file_name.c_str(), strerror(ENOTDIR));
  // An existing file that is not a regular one (a pipe, /dev/stdout) is
  // written in place: its folder need not be writable.
  if (lstat(file_name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return;
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    Die("Cannot create %s: %s", file_name.c_str(), strerror(errno));
}

void DeleteStdioFile(const std::string &file_name) {
  if (remove(file_name.c_str()) != 0) {
    int error = errno;
    Die("remove(%s) failed, errno=%d %s", file_name.c_str(), error,
        strerror(error));
  }
}

unsigned char *ReadAllStdioFile(const std::string &file_name, int64_t &size) {
  const char *name = file_name.c_str();
  int fd = open(name, O_RDONLY);
  if (fd < 0) Die("ReadAllStdioFile:Cannot open %s", name);
  off_t end = lseek(fd, 0, SEEK_END);
  if (end < 0) Die("ReadAllStdioFile:Error seeking %s", name);
  if (end >= kReadAllLimit) Die("ReadAllStdioFile: off_t overflow");
  size_t bytes = size_t(end);
  unsigned char *data = (unsigned char *)malloc(bytes == 0 ? 1 : bytes);
  if (data == nullptr)
    Die("ReadAllStdioFile: failed to allocate %s", BytesToStr(double(bytes)));
  if (lseek(fd, 0, SEEK_SET) < 0)
    Die("ReadAllStdioFile:Error seeking %s", name);
  size_t total_read = 0;
  while (total_read < bytes) {
    ssize_t n = read(fd, data + total_read, bytes - total_read);
    if (n <= 0) break;
    total_read += size_t(n);
  }
  if (total_read != bytes)
    Die("ReadAllStdioFile, Error reading %s, attempted %g got %g", name,
        double(bytes), double(total_read));
  close(fd);
  size = int64_t(bytes);
  return data;
}
