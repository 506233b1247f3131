// The bytes of an input file, front to back, whatever holds them: a regular
// file, a pipe or FIFO (such as /dev/stdin), or gzip data in either,
// recognised by its first two bytes and decompressed on the way. Nothing is
// ever read twice, so a stream that cannot seek reads like a file: a reader
// that must look at the start of the data to know what it holds peeks at it
// and hands the source on, the peeked bytes still to come.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace io {

class GzipStream;

class ByteSource {
 public:
  ByteSource();
  ~ByteSource();
  ByteSource(const ByteSource &) = delete;
  ByteSource &operator=(const ByteSource &) = delete;
  // The source moves with its open file and everything read ahead; the
  // one moved from is closed.
  ByteSource(ByteSource &&Other) noexcept;
  ByteSource &operator=(ByteSource &&Other) noexcept;

  // Opens the file (fatal if it cannot be) and reads its first two bytes
  // to tell gzip from plain data.
  void Open(const std::string &FileName);
  void Close();  // also when not open
  const std::string &GetFileName() const { return m_FileName; }

  // Up to Bytes bytes of data; fewer only at the end of the data.
  unsigned Read(char *Buffer, unsigned Bytes);
  // The next Bytes bytes of data (fewer only at the end), which the next
  // reads still hand out. Valid until the next call on the source.
  std::string_view Peek(size_t Bytes);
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
  size_t AheadBytes() const { return m_Ahead.size() - m_AheadPos; }

  std::string m_FileName;
  FILE *m_File = nullptr;
  bool m_HasSize = false;
  uint64_t m_FileSize = 0;
  std::unique_ptr<GzipStream> m_Gzip;
  // Bytes already taken from the stream but not yet handed out, from
  // m_AheadPos on: the first bytes of plain data, the byte AtEnd looked at,
  // or what Peek read.
  std::string m_Ahead;
  size_t m_AheadPos = 0;
  bool m_Ended = false;          // the stream has given its last byte
  uint64_t m_BytesProduced = 0;  // data bytes taken from the stream
};

}  // namespace io
