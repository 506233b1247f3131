// Plain or gzip data from a file or a pipe, read strictly front to back.
#include "io/byte_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/gzip_stream.h"
#include "util/files.h"
#include "util/log.h"

namespace io {

namespace {

// Every gzip member starts with these two bytes.
constexpr unsigned char kGzipMagic0 = 0x1f;
constexpr unsigned char kGzipMagic1 = 0x8b;
constexpr size_t kMagicBytes = 2;

// A directory opens like a file but gives no bytes, and the failure would
// otherwise surface later as a bare seek or read error. Pipes, FIFOs and
// devices are read as streams.
void RefuseDirectory(FILE *File, const std::string &FileName) {
  struct stat St;
  if (fstat(fileno(File), &St) == 0 && S_ISDIR(St.st_mode))
    Die("Cannot read %s: %s", FileName.c_str(), strerror(EISDIR));
}

}  // namespace

ByteSource::ByteSource() = default;

ByteSource::~ByteSource() { Close(); }

ByteSource::ByteSource(ByteSource &&Other) noexcept {
  *this = std::move(Other);
}

ByteSource &ByteSource::operator=(ByteSource &&Other) noexcept {
  if (this == &Other) return *this;
  Close();
  m_FileName = std::move(Other.m_FileName);
  m_File = Other.m_File;
  Other.m_File = nullptr;
  m_HasSize = Other.m_HasSize;
  m_FileSize = Other.m_FileSize;
  m_Gzip = std::move(Other.m_Gzip);
  m_Ahead = std::move(Other.m_Ahead);
  m_AheadPos = Other.m_AheadPos;
  m_Ended = Other.m_Ended;
  m_BytesProduced = Other.m_BytesProduced;
  Other.Close();
  return *this;
}

void ByteSource::Close() {
  m_Gzip.reset();
  CloseStdioFile(m_File);
  m_File = nullptr;
  m_FileName.clear();
  m_HasSize = false;
  m_FileSize = 0;
  m_Ahead.clear();
  m_AheadPos = 0;
  m_Ended = false;
  m_BytesProduced = 0;
}

void ByteSource::Open(const std::string &FileName) {
  Close();
  m_FileName = FileName;
  m_File = OpenStdioFile(FileName);
  RefuseDirectory(m_File, FileName);
  // A pipe has no size and cannot seek; asking it would be fatal.
  m_HasSize = IsSeekableStdioFile(m_File);
  if (m_HasSize) m_FileSize = (uint64_t)::GetFileSize(m_File);
  StartData();
}

// Reads the first two bytes and decides between plain and gzip data by
// them alone, whatever the file is called.
void ByteSource::StartData() {
  m_Gzip.reset();
  m_Ended = false;
  m_BytesProduced = 0;
  m_Ahead.clear();
  m_AheadPos = 0;
  if (ferror(m_File)) clearerr(m_File);
  // A read error here is left for the first Read to report: a directory,
  // for one, fails there with the full request in the message.
  char First[kMagicBytes];
  const size_t Got = fread(First, 1, kMagicBytes, m_File);
  if (ferror(m_File)) {
    clearerr(m_File);
    return;
  }
  if (Got == kMagicBytes && (unsigned char)First[0] == kGzipMagic0 &&
      (unsigned char)First[1] == kGzipMagic1) {
    m_Gzip.reset(new GzipStream(m_FileName, First, kMagicBytes));
    return;
  }
  m_Ahead.assign(First, Got);
  m_BytesProduced = Got;
  if (Got < kMagicBytes) m_Ended = true;
}

unsigned ByteSource::ReadData(char *Buffer, unsigned Bytes) {
  if (m_Ended || Bytes == 0) return 0;
  unsigned Got;
  if (m_Gzip) {
    Got = m_Gzip->Read(m_File, Buffer, Bytes);
  } else {
    Got = unsigned(ReadStdioFileUpTo(m_File, Buffer, Bytes));
  }
  if (Got < Bytes) m_Ended = true;
  m_BytesProduced += Got;
  return Got;
}

unsigned ByteSource::Read(char *Buffer, unsigned Bytes) {
  unsigned Given = 0;
  if (AheadBytes() > 0) {
    Given = unsigned(std::min<size_t>(Bytes, AheadBytes()));
    memcpy(Buffer, m_Ahead.data() + m_AheadPos, Given);
    m_AheadPos += Given;
    if (m_AheadPos == m_Ahead.size()) {
      m_Ahead.clear();
      m_AheadPos = 0;
    }
  }
  return Given + ReadData(Buffer + Given, Bytes - Given);
}

std::string_view ByteSource::Peek(size_t Bytes) {
  if (AheadBytes() < Bytes) {
    m_Ahead.erase(0, m_AheadPos);
    m_AheadPos = 0;
    const size_t Held = m_Ahead.size();
    m_Ahead.resize(Bytes);
    size_t Got = 0;
    // ReadData counts in unsigned; a peek is never that large, but the loop
    // keeps the count honest all the same.
    while (Held + Got < Bytes) {
      const unsigned Asked =
          unsigned(std::min<size_t>(Bytes - Held - Got, 1u << 30));
      const unsigned Now = ReadData(&m_Ahead[Held + Got], Asked);
      Got += Now;
      if (Now < Asked) break;
    }
    m_Ahead.resize(Held + Got);
  }
  return std::string_view(m_Ahead).substr(m_AheadPos, Bytes);
}

bool ByteSource::AtEnd() {
  if (AheadBytes() > 0) return false;
  return Peek(1).empty();
}

void ByteSource::Rewind() {
  if (!m_HasSize)
    Die("Cannot read %s again from its start: not a regular file",
        m_FileName.c_str());
  SetStdioFilePos(m_File, 0);
  StartData();
}

double ByteSource::ToFileOffset(uint64_t DataPos) const {
  if (!m_Gzip) return double(DataPos);
  if (m_BytesProduced == 0) return 0.0;
  return double(DataPos) * double(m_Gzip->GetBytesIn()) /
         double(m_BytesProduced);
}

}  // namespace io
