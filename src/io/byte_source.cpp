// Plain or gzip data from a file or a pipe, read strictly front to back.
#include "io/byte_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "io/gzip_stream.h"
#include "util/files.h"
#include "util/log.h"

namespace {

// Every gzip member starts with these two bytes.
constexpr unsigned char kGzipMagic0 = 0x1f;
constexpr unsigned char kGzipMagic1 = 0x8b;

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

void ByteSource::Close() {
  m_Gzip.reset();
  CloseStdioFile(m_File);
  m_File = nullptr;
  m_FileName.clear();
  m_HasSize = false;
  m_FileSize = 0;
  m_AheadBytes = 0;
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
  m_AheadBytes = 0;
  if (ferror(m_File)) clearerr(m_File);
  // A read error here is left for the first Read to report: a directory,
  // for one, fails there with the full request in the message.
  const size_t Got = fread(m_Ahead, 1, sizeof(m_Ahead), m_File);
  if (ferror(m_File)) {
    clearerr(m_File);
    return;
  }
  if (Got == 2 && (unsigned char)m_Ahead[0] == kGzipMagic0 &&
      (unsigned char)m_Ahead[1] == kGzipMagic1) {
    m_Gzip.reset(new GzipStream(m_FileName, m_Ahead, 2));
    return;
  }
  m_AheadBytes = unsigned(Got);
  m_BytesProduced = Got;
  if (Got < sizeof(m_Ahead)) m_Ended = true;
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
  if (m_AheadBytes > 0) {
    Given = (Bytes < m_AheadBytes) ? Bytes : m_AheadBytes;
    memcpy(Buffer, m_Ahead, Given);
    m_AheadBytes -= Given;
    memmove(m_Ahead, m_Ahead + Given, m_AheadBytes);
  }
  return Given + ReadData(Buffer + Given, Bytes - Given);
}

bool ByteSource::AtEnd() {
  if (m_AheadBytes > 0) return false;
  if (ReadData(m_Ahead, 1) == 0) return true;
  m_AheadBytes = 1;
  return false;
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
