// Decompression of gzip data read front to back from a stream: one member
// or several concatenated (as "gzip -c a b" writes them), straight into the
// caller's memory. Damaged or cut-short data is fatal, naming the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct z_stream_s;

namespace io {

class GzipStream {
 public:
  // Start: the first bytes of the file, already read by the caller to
  // recognise the format; they are decompressed first.
  GzipStream(const std::string &FileName, const char *Start,
             unsigned StartBytes);
  ~GzipStream();
  GzipStream(const GzipStream &) = delete;
  GzipStream &operator=(const GzipStream &) = delete;

  // Up to Bytes decompressed bytes from f; fewer only at the end of the
  // data, after the last member has ended cleanly.
  unsigned Read(FILE *f, char *Buffer, unsigned Bytes);
  // Compressed bytes decompressed so far (the magic bytes included).
  uint64_t GetBytesIn() const;

 private:
  [[noreturn]] void Corrupt() const;

  std::string m_FileName;
  std::unique_ptr<z_stream_s> m_Stream;
  std::vector<unsigned char> m_In;  // compressed bytes read, not yet used
  uint64_t m_BytesRead = 0;         // compressed bytes read from the file
  bool m_InMember = true;           // inside a member (header to trailer)
  bool m_Ended = false;             // the file has no more bytes
};

// The text of the fatal error for damaged or truncated gzip data.
extern const char kCorruptGzipMessage[];

}  // namespace io
