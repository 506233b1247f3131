// gzip decompression through zlib's inflate, member after member.
#include "io/gzip_stream.h"

#include <zlib.h>

#include <cstring>

#include "util/files.h"
#include "util/log.h"

namespace io {

const char kCorruptGzipMessage[] = "Corrupt or truncated gzip data in %s";

namespace {

// Compressed bytes are read in blocks of this size; the output goes
// straight into the reader's buffer.
constexpr unsigned kInputBlock = 256 * 1024;
// 15-bit window, and +16: expect the gzip wrapper, not zlib's.
constexpr int kGzipWindowBits = 15 + 16;

}  // namespace

GzipStream::GzipStream(const std::string &FileName, const char *Start,
                       unsigned StartBytes)
    : m_FileName(FileName), m_Stream(new z_stream_s()), m_In(kInputBlock) {
  if (inflateInit2(m_Stream.get(), kGzipWindowBits) != Z_OK)
    Die("Cannot start gzip decompression of %s", m_FileName.c_str());
  if (StartBytes > m_In.size()) m_In.resize(StartBytes);
  memcpy(m_In.data(), Start, StartBytes);
  m_Stream->next_in = m_In.data();
  m_Stream->avail_in = StartBytes;
  m_BytesRead = StartBytes;
}

GzipStream::~GzipStream() { inflateEnd(m_Stream.get()); }

void GzipStream::Corrupt() const {
  Die(kCorruptGzipMessage, m_FileName.c_str());
}

uint64_t GzipStream::GetBytesIn() const {
  return m_BytesRead - m_Stream->avail_in;
}

unsigned GzipStream::Read(FILE *f, char *Buffer, unsigned Bytes) {
  z_stream_s &z = *m_Stream;
  z.next_out = reinterpret_cast<Bytef *>(Buffer);
  z.avail_out = Bytes;
  while (z.avail_out > 0 && !m_Ended) {
    if (z.avail_in == 0) {
      const size_t Got = ReadStdioFileUpTo(f, m_In.data(), m_In.size());
      if (Got == 0) {
        // The end of the file is only clean between two members.
        if (m_InMember) Corrupt();
        m_Ended = true;
        break;
      }
      m_BytesRead += Got;
      z.next_in = m_In.data();
      z.avail_in = unsigned(Got);
    }
    if (!m_InMember) {
      // More bytes after a member's trailer: they must be another member.
      inflateReset(&z);
      m_InMember = true;
    }
    const int Result = inflate(&z, Z_NO_FLUSH);
    if (Result == Z_STREAM_END)
      m_InMember = false;
    else if (Result != Z_OK && Result != Z_BUF_ERROR)
      Corrupt();
  }
  return Bytes - z.avail_out;
}

}  // namespace io
