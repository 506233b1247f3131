// The bytes of an input file, front to back, whatever holds them: a regular
// file, a pipe or FIFO (such as /dev/stdin), or gzip data in either,
// recognised by its first two bytes and decompressed on the way. Nothing is
// ever read twice, so a stream that cannot seek reads like a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class GzipStream;

class ByteSource {
 public:
  ByteSource();
  ~ByteSource();
  ByteSource(const ByteSource &) = delete;
  ByteSource &operator=(const ByteSource &) = delete;

  // Opens the file (fatal if it cannot be) and reads its first two bytes
  // to tell gzip from plain data.
  void Open(const std::string &FileName);
  void Close();  // also when not open

  // Up to Bytes bytes of data; fewer only at the end of the data.
  unsigned Read(char *Buffer, unsigned Bytes);
  // True when the data has no byte left; may read one byte ahead, which the
  // next Read hands out first.
  bool AtEnd();
  // Back to the first byte. Only a file with a size can do it; for a pipe
  // it is fatal.
  void Rewind();

  // A file with a size (not a pipe, FIFO or device): progress can be
  // shown as a percentage of it.
  bool HasSize() const { return m_HasSize; }
  bool IsGzip() const { return m_Gzip != nullptr; }
  // Bytes of the file as stored (compressed for gzip); 0 without a size.
  uint64_t GetFileSize() const { return m_FileSize; }
  // Where in the stored file the data byte at DataPos lies: exact for plain
  // data, in proportion to the bytes decompressed so far for gzip.
  double ToFileOffset(uint64_t DataPos) const;

 private:
  void StartData();
  unsigned ReadData(char *Buffer, unsigned Bytes);

  std::string m_FileName;
  FILE *m_File = nullptr;
  bool m_HasSize = false;
  uint64_t m_FileSize = 0;
  std::unique_ptr<GzipStream> m_Gzip;
  // Bytes already taken from the stream but not yet handed out: the first
  // bytes of plain data, or the byte AtEnd looked at.
  char m_Ahead[2] = {0, 0};
  unsigned m_AheadBytes = 0;
  bool m_Ended = false;          // the stream has given its last byte
  uint64_t m_BytesProduced = 0;  // data bytes taken from the stream
};
