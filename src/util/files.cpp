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
  FILE *f = fopen(file_name.c_str(), "wb+");
  if (f == nullptr) {
    int error = errno;
    Die("Cannot create %s, errno=%d %s", file_name.c_str(), error,
        strerror(error));
  }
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
  return AttachBuffer(f);
}

void CloseStdioFile(FILE *f) {
  if (f == nullptr) return;
  int fd = fileno(f);
  // The address is formatted now: the stream is gone after fclose.
  char stream_address[32];
  snprintf(stream_address, sizeof(stream_address), "%p", (void *)f);
  int result = fclose(f);
  if (result != 0) Die("fclose(%s)=%d", stream_address, result);
  if (fd >= 0 && fd < kBufferSlots && g_Buffers.slots[fd] != nullptr) {
    myfree(g_Buffers.slots[fd]);
    g_Buffers.slots[fd] = nullptr;
  }
}

void FlushStdioFile(FILE *f) {
  int result = fflush(f);
  if (result != 0) Die("fflush(%p)=%d,", (void *)f, result);
}

void RenameStdioFile(const std::string &old_name, const std::string &new_name) {
  if (rename(old_name.c_str(), new_name.c_str()) != 0) {
    int error = errno;
    Die("RenameStdioFile(%s,%s) failed, errno=%d %s", old_name.c_str(),
        new_name.c_str(), error, strerror(error));
  }
}

std::string StagingName(const std::string &file_name) {
  // lstat: a symbolic link (such as /dev/stdout) is written through, never
  // replaced.
  struct stat st;
  if (lstat(file_name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return file_name;
  return file_name + ".tmp";
}

void FinishStaging(const std::string &staging_name, const std::string &file_name) {
  if (staging_name != file_name) RenameStdioFile(staging_name, file_name);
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
