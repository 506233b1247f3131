// Streaming FASTA reader. The buffer always holds whole records: a fill is
// cut just before the last record start it contains, and the next fill
// starts there. Records are cleaned in place and handed out as pointers.
#include "seq/sfasta.h"

#include <climits>
#include <cstring>

#include "util/log.h"
#include "util/mem.h"

static constexpr const char *kAssertModule = "sfasta";

namespace {

constexpr unsigned kDefaultBufferSize = 16777216;  // 16 MiB

// Size given to the buffer of every reader opened from now on.
unsigned g_NextBufferSize = kDefaultBufferSize;

// One warning about bad bytes per process, whichever reader meets them and
// whichever kind comes first: a damaged file would otherwise flood stderr.
bool g_BadByteWarningGiven = false;

bool IsLineEnd(unsigned char c) { return c == '\n' || c == '\r'; }

// White space of a blank line, besides its line end.
bool IsBlankByte(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// What some editors write first in a UTF-8 file.
constexpr char kUtf8ByteOrderMark[3] = {'\xef', '\xbb', '\xbf'};

bool IsLabelWhiteSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

// What the letter walk does with each byte value.
enum ByteClass : unsigned char {
  kByteLetter,
  kByteGap,
  kByteLineEnd,
  kBytePrintable,    // printable but not a letter: dropped with a warning
  kByteNonPrinting,  // control or high byte: dropped with a warning
};

constexpr ByteClass ClassifyByte(unsigned c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return kByteLetter;
  if (c == '-' || c == '.') return kByteGap;
  if (c == '\n' || c == '\r') return kByteLineEnd;
  if (c >= 0x20 && c <= 0x7e) return kBytePrintable;
  return kByteNonPrinting;
}

struct ByteClassTable {
  ByteClass Class[256];
  constexpr ByteClassTable() : Class() {
    for (unsigned c = 0; c < 256; ++c) Class[c] = ClassifyByte(c);
  }
};

constexpr ByteClassTable kByteClasses;

constexpr unsigned char NucleoFlag(unsigned c) {
  switch (c) {
    case 'A': case 'C': case 'G': case 'T': case 'U': case 'N':
    case 'a': case 'c': case 'g': case 't': case 'u': case 'n':
      return 1;
    default:
      return 0;
  }
}

}  // namespace

#define NUCLEO_ROW(base)                                                    \
  NucleoFlag(base + 0), NucleoFlag(base + 1), NucleoFlag(base + 2),         \
      NucleoFlag(base + 3), NucleoFlag(base + 4), NucleoFlag(base + 5),     \
      NucleoFlag(base + 6), NucleoFlag(base + 7), NucleoFlag(base + 8),     \
      NucleoFlag(base + 9), NucleoFlag(base + 10), NucleoFlag(base + 11),   \
      NucleoFlag(base + 12), NucleoFlag(base + 13), NucleoFlag(base + 14),  \
      NucleoFlag(base + 15)

const unsigned char g_IsNucleoChar[256] = {
    NUCLEO_ROW(0x00), NUCLEO_ROW(0x10), NUCLEO_ROW(0x20), NUCLEO_ROW(0x30),
    NUCLEO_ROW(0x40), NUCLEO_ROW(0x50), NUCLEO_ROW(0x60), NUCLEO_ROW(0x70),
    NUCLEO_ROW(0x80), NUCLEO_ROW(0x90), NUCLEO_ROW(0xa0), NUCLEO_ROW(0xb0),
    NUCLEO_ROW(0xc0), NUCLEO_ROW(0xd0), NUCLEO_ROW(0xe0), NUCLEO_ROW(0xf0),
};

#undef NUCLEO_ROW

void SetSFastaBufferSizeForTest(unsigned bytes) {
  g_NextBufferSize = (bytes == 0) ? kDefaultBufferSize : bytes;
}

void ResetSFastaWarningForTest() { g_BadByteWarningGiven = false; }

SFasta::SFasta() { Clear(); }

SFasta::~SFasta() { Clear(); }

void SFasta::Clear() {
  myfree(m_Buffer);
  m_Buffer = nullptr;
  m_Source.Close();
  m_FileName.clear();
  m_Options = FastaReadOptions();
  m_AllowGaps = false;
  m_FileSize = 0;
  m_FilePos = 0;
  m_BufferSize = 0;
  m_BufferOffset = 0;
  m_BufferBytes = 0;
  m_HeldBytes = 0;
  m_SourceEnded = false;
  m_AtDataStart = true;
  m_LongLabel.clear();
  m_Label = nullptr;
  m_SeqLength = 0;
  m_SeqIndex = UINT_MAX;
  m_ShortestLength = 0;
  m_LongestLength = 0;
  m_TooShortCount = 0;
  m_TooLongCount = 0;
  m_IsNucleoSet = false;
  m_IsNucleo = false;
}

void SFasta::Open(const std::string &FileName,
                  const FastaReadOptions &Options) {
  io::ByteSource Source;
  Source.Open(FileName);
  Open(std::move(Source), Options);
}

void SFasta::Open(io::ByteSource &&Source, const FastaReadOptions &Options) {
  Clear();
  m_Source = std::move(Source);
  m_FileName = m_Source.GetFileName();
  m_Options = Options;
  m_BufferSize = g_NextBufferSize;
  m_Buffer = (char *)mymalloc(m_BufferSize);
  m_FileSize = m_Source.GetFileSize();
}

void SFasta::Rewind() {
  m_Source.Rewind();
  m_BufferOffset = 0;
  m_BufferBytes = 0;
  m_HeldBytes = 0;
  m_SourceEnded = false;
  m_AtDataStart = true;
  m_FilePos = 0;
}

// Moves the record cut at the end of the last fill to the front and appends
// the next bytes behind it, so nothing is read twice and no seek is needed.
// Bytes before the first record that carry nothing are dropped on the way,
// and so is a record too long to hold.
void SFasta::FillCache() {
  for (;;) {
    const unsigned Tail = m_HeldBytes - m_BufferBytes;
    memmove(m_Buffer, m_Buffer + m_BufferBytes, Tail);
    // The last label handed out lay in the bytes just replaced: nothing is
    // being read until the next record is parsed.
    m_Label = nullptr;
    m_HeldBytes = Tail + m_Source.Read(m_Buffer + Tail, m_BufferSize - Tail);
    // m_BufferBytes still holds the previous fill's cut: the state dump of a
    // record too long to hold shows it.
    const bool LastFill = m_HeldBytes < m_BufferSize || m_Source.AtEnd();
    if (m_AtDataStart && m_Options.Forgiving && m_HeldBytes > 0) {
      bool Complete = false;
      m_BufferBytes = 0;
      const unsigned Skip = PreambleBytes(LastFill, Complete);
      if (Skip > 0) {
        // Dropped as if parsed: the next pass fills the buffer behind them.
        m_BufferBytes = Skip;
        m_FilePos += Skip;
        continue;
      }
      // A blank or comment line longer than the whole buffer.
      if (!Complete) DieNotFasta();
    }
    if (m_HeldBytes == 0) {  // no data at all
      m_BufferOffset = 0;
      m_BufferBytes = 0;
      m_SourceEnded = true;
      return;
    }
    // The tail always starts at a record, so only the first fill can fail.
    if (m_Buffer[0] != '>') {
      if (m_AtDataStart) DieNotFasta();
      Die("SFasta::FillCache() failed, expected '>'");
    }
    m_AtDataStart = false;
    m_BufferOffset = 0;

    if (LastFill) {
      m_BufferBytes = m_HeldBytes;
      m_FilePos += m_HeldBytes;
      m_SourceEnded = true;
      return;
    }

    // Keep only whole records: cut just before the last '>' that starts a
    // line. The next fill moves the cut record to the front.
    unsigned CutIndex = m_HeldBytes - 1;
    while (CutIndex > 0 &&
           !(m_Buffer[CutIndex] == '>' &&
             IsLineEnd((unsigned char)m_Buffer[CutIndex - 1])))
      --CutIndex;
    if (CutIndex > 0) {
      m_BufferBytes = CutIndex;
      m_FilePos += CutIndex;
      return;
    }
    if (!m_Options.Forgiving) {
      LogMe();
      Die("Sequence too long (pos=%u, bytes=%u)", (unsigned)m_FilePos,
          m_HeldBytes);
    }
    SkipLongRecord();
  }
}

// Bytes at the start of the data that come before the first record and
// carry nothing, as other FASTA readers allow them: a UTF-8 byte order mark
// at the very start, blank lines and ';' comment lines. Complete is false
// when the held bytes end inside such a line and more data may follow.
unsigned SFasta::PreambleBytes(bool LastFill, bool &Complete) const {
  unsigned Pos = 0;
  if (m_FilePos == 0 && m_HeldBytes >= sizeof(kUtf8ByteOrderMark) &&
      memcmp(m_Buffer, kUtf8ByteOrderMark, sizeof(kUtf8ByteOrderMark)) == 0)
    Pos = sizeof(kUtf8ByteOrderMark);
  for (;;) {
    if (Pos == m_HeldBytes) {
      Complete = LastFill;
      return Pos;
    }
    const bool Comment = m_Buffer[Pos] == ';';
    unsigned End = Pos;
    for (; End < m_HeldBytes && !IsLineEnd((unsigned char)m_Buffer[End]); ++End)
      if (!Comment && !IsBlankByte((unsigned char)m_Buffer[End])) {
        Complete = true;
        return Pos;
      }
    if (End == m_HeldBytes) {
      Complete = LastFill;
      return LastFill ? End : Pos;
    }
    Pos = End + 1;
  }
}

void SFasta::DieNotFasta() const {
  if (!m_Options.Forgiving) Die("Input is not FASTA file");
  Die("Input is not FASTA file: %s (the first line that is not blank or a "
      "';' comment does not start with '>')",
      m_FileName.c_str());
}

void SFasta::DieLongRecord() const {
  LogMe();
  Die("Record >%.200s of %s is longer than %u bytes, more than a FASTA "
      "record may take up",
      m_LongLabel.c_str(), m_FileName.c_str(), m_BufferSize);
}

// The buffer holds the start of one record and no record start after it:
// the record is longer than the buffer. Its letters are counted as the data
// streams past, and it is dropped as any record outside --minlen and
// --maxlen is, with the same count in the same warning, since a record this
// long may be one line or many. Without --maxlen it cannot be read at all.
// Leaves the bytes after the record at the front of the buffer.
void SFasta::SkipLongRecord() {
  unsigned LabelEnd = 1;
  while (LabelEnd < m_HeldBytes &&
         !IsLineEnd((unsigned char)m_Buffer[LabelEnd]))
    ++LabelEnd;
  m_LongLabel.assign(m_Buffer + 1, LabelEnd - 1);
  if (m_Options.MaxLength == 0) DieLongRecord();

  uint64_t BlockPos = m_FilePos;  // data offset of the buffer's start
  unsigned Held = m_HeldBytes;
  unsigned Pos = 1;
  bool InLabel = true;
  bool AfterLineEnd = false;
  bool NextRecord = false;
  uint64_t Letters = 0;
  m_Label = m_LongLabel.c_str();  // for the bad-byte warning
  while (!NextRecord) {
    for (; Pos < Held; ++Pos) {
      const unsigned char c = (unsigned char)m_Buffer[Pos];
      const ByteClass Class = kByteClasses.Class[c];
      if (Class == kByteLineEnd) {
        InLabel = false;
        AfterLineEnd = true;
        continue;
      }
      if (InLabel) continue;
      if (c == '>' && AfterLineEnd) {
        NextRecord = true;
        break;
      }
      AfterLineEnd = false;
      if (Class == kByteLetter || (Class == kByteGap && m_AllowGaps))
        ++Letters;
      else
        WarnBadByte(c);
    }
    if (NextRecord) break;
    BlockPos += Held;
    Held = m_Source.Read(m_Buffer, m_BufferSize);
    Pos = 0;
    if (Held == 0) break;  // the record runs to the end of the data
  }
  m_Label = nullptr;
  if (InLabel)
    Die("Truncated FASTA file %s, label without end of line",
        m_FileName.c_str());

  m_SeqIndex = (m_SeqIndex == UINT_MAX) ? 0 : m_SeqIndex + 1;
  const unsigned Length = Letters > UINT_MAX ? UINT_MAX : unsigned(Letters);
  if (Letters > m_Options.MaxLength) {
    ++m_TooLongCount;
    if (m_LongestLength < Length) m_LongestLength = Length;
  } else if (Letters < m_Options.MinLength) {
    ++m_TooShortCount;
    if (m_ShortestLength == 0 || m_ShortestLength > Length)
      m_ShortestLength = Length;
  } else {
    DieLongRecord();
  }
  memmove(m_Buffer, m_Buffer + Pos, Held - Pos);
  m_HeldBytes = Held - Pos;
  m_BufferBytes = 0;
  m_FilePos = BlockPos + Pos;
}

// Ends the label in place. The caller has made sure a line end follows, so
// both walks stop there at the latest.
static void TerminateLabel(char *Label, bool TruncLabels) {
  if (TruncLabels) {
    for (char *p = Label; *p != 0; ++p) {
      if (IsLabelWhiteSpace((unsigned char)*p)) {
        *p = 0;
        return;
      }
    }
    return;
  }
  for (char *p = Label; *p != 0; ++p) {
    if (*p == '\t') {
      *p = ' ';
    } else if (IsLineEnd((unsigned char)*p)) {
      *p = 0;
      return;
    }
  }
}

void SFasta::WarnBadByte(unsigned char c) const {
  if (g_BadByteWarningGiven) return;
  g_BadByteWarningGiven = true;
  switch (kByteClasses.Class[c]) {
    case kByteGap:
      Warning("Ignoring gaps in FASTA file '%s'", m_FileName.c_str());
      break;
    case kBytePrintable:
      Warning("Invalid FASTA file '%s', non-letter '%c' in sequence >%s",
              m_FileName.c_str(), c, m_Label);
      break;
    default:
      Warning(
          "Invalid FASTA file '%s', non-printing byte (hex %02x) in sequence "
          ">%s",
          m_FileName.c_str(), c, m_Label);
      break;
  }
}

const char *SFasta::GetNextSeqLo() {
  if (m_BufferOffset == m_BufferBytes) {
    if (m_SourceEnded) return nullptr;
    FillCache();
    if (m_BufferBytes == 0) return nullptr;  // an empty file
  }
  asserta(m_Buffer[m_BufferOffset] == '>');
  char *Label = m_Buffer + m_BufferOffset + 1;

  unsigned LineEnd = m_BufferOffset;
  while (LineEnd < m_BufferBytes &&
         !IsLineEnd((unsigned char)m_Buffer[LineEnd]))
    ++LineEnd;
  // Only the last record of a cut file can lack its label line end: every
  // earlier one is followed by a '>' that starts a line.
  if (LineEnd == m_BufferBytes)
    Die("Truncated FASTA file %s, label without end of line",
        m_FileName.c_str());

  TerminateLabel(Label, m_Options.TruncLabels);
  m_Label = Label;

  const unsigned SeqStart = LineEnd + 1;
  m_SeqLength = CompactLetters(SeqStart);
  m_SeqIndex = (m_SeqIndex == UINT_MAX) ? 0 : m_SeqIndex + 1;
  return m_Buffer + SeqStart;
}

// Walks the letters of the record that starts at SeqStart, moving the bytes
// that stay down over the ones dropped, and leaves m_BufferOffset on the
// next record (or at the end of the valid bytes). Returns the letter count.
unsigned SFasta::CompactLetters(unsigned SeqStart) {
  char *const Buffer = m_Buffer;
  const unsigned End = m_BufferBytes;
  unsigned ReadPos = SeqStart;
  unsigned WritePos = SeqStart;
  // The label's own line end precedes the first byte. It is tracked here
  // rather than read back, because the label's terminator may have replaced
  // it; an empty record is then followed by its neighbour, not swallowed.
  bool AfterLineEnd = true;
  while (ReadPos < End) {
    const unsigned char c = (unsigned char)Buffer[ReadPos];
    const ByteClass Class = kByteClasses.Class[c];
    if (Class == kByteLetter) {
      Buffer[WritePos++] = (char)c;
      AfterLineEnd = false;
    } else if (Class == kByteLineEnd) {
      AfterLineEnd = true;
    } else if (c == '>' && AfterLineEnd) {
      break;
    } else {
      if (Class == kByteGap && m_AllowGaps)
        Buffer[WritePos++] = (char)c;
      else
        WarnBadByte(c);
      AfterLineEnd = false;
    }
    ++ReadPos;
  }
  m_BufferOffset = ReadPos;
  return WritePos - SeqStart;
}

const char *SFasta::GetNextSeq() {
  for (;;) {
    const char *Seq = GetNextSeqLo();
    if (Seq == nullptr) {
      if (m_TooShortCount > 0)
        Warning("%u short sequences (--minlen %u, shortest %u) discarded from %s",
                m_TooShortCount, m_Options.MinLength, m_ShortestLength,
                m_FileName.c_str());
      if (m_TooLongCount > 0)
        Warning("%u long sequences (--maxlen %u, longest %u) discarded from %s",
                m_TooLongCount, m_Options.MaxLength, m_LongestLength,
                m_FileName.c_str());
      return nullptr;
    }
    if (m_SeqLength < m_Options.MinLength) {
      ++m_TooShortCount;
      if (m_ShortestLength == 0 || m_ShortestLength > m_SeqLength)
        m_ShortestLength = m_SeqLength;
      continue;
    }
    if (m_Options.MaxLength != 0 && m_SeqLength > m_Options.MaxLength) {
      if (m_LongestLength == 0 || m_LongestLength < m_SeqLength)
        m_LongestLength = m_SeqLength;
      ++m_TooLongCount;
      continue;
    }
    return Seq;
  }
}

bool SFasta::GetNextSI(SeqInfo &SI) {
  asserta(m_IsNucleoSet);
  const char *Seq = GetNextSeq();
  if (Seq == nullptr) {
    SI.m_Seq = nullptr;
    return false;
  }
  SI.m_Label = m_Label;
  SI.m_Seq = Seq;
  SI.m_L = m_SeqLength;
  SI.m_Index = m_SeqIndex;
  SI.m_IsNucleo = m_IsNucleo;
  return true;
}

uint64_t SFasta::GetParsePos() const {
  return m_FilePos - m_BufferBytes + m_BufferOffset;
}

unsigned SFasta::GetPctDoneX10() const {
  if (m_FilePos == 0 || m_FileSize == 0) return 0;
  const unsigned v = (unsigned)(m_Source.ToFileOffset(GetParsePos()) * 10.0 *
                                100.0 / double(m_FileSize));
  // Once reading has begun stay strictly inside the progress range, so a
  // caller's final step (999 of 1000) is never reached early.
  if (v == 0) return 1;
  if (v > 998) return 998;
  return v;
}

double SFasta::GetPctDone() const {
  if (m_FilePos == 0 || m_FileSize == 0) return 0.0;
  return m_Source.ToFileOffset(GetParsePos()) * 100.0 / double(m_FileSize);
}

bool SFasta::IsNucleo() {
  if (m_FilePos != 0) Die("SFasta::IsNucleo, not at BOF");
  // A few hundred letters are enough to tell the alphabets apart.
  constexpr uint64_t kSampleLetters = 256;
  uint64_t NucleoLetterCount = 0;
  uint64_t LetterCount = 0;
  for (;;) {
    const char *Seq = GetNextSeq();
    if (Seq == nullptr) break;
    for (unsigned i = 0; i < m_SeqLength; ++i)
      NucleoLetterCount += g_IsNucleoChar[(unsigned char)Seq[i]];
    LetterCount += m_SeqLength;
    if (LetterCount > kSampleLetters) break;
  }
  Rewind();
  m_IsNucleoSet = true;
  if (LetterCount == 0)
    m_IsNucleo = true;
  else
    m_IsNucleo = double(NucleoLetterCount) / double(LetterCount) > 0.9;
  return m_IsNucleo;
}

void SFasta::LogMe() const {
  Log("\n");
  Log("SFasta::LogMe()\n");
  Log("FileName=%s\n", m_FileName.c_str());
  Log("FileSize=%u\n", (unsigned)m_FileSize);
  Log("FilePos=%u\n", (unsigned)m_FilePos);
  Log("BufferSize=%u\n", m_BufferSize);
  Log("BufferPos=%u\n", m_BufferOffset);
  Log("BufferBytes=%u\n", m_BufferBytes);
  if (m_Label == nullptr)
    Log("Label=NULL\n");
  else
    Log("Label=%s\n", m_Label);
  Log("SeqLength=%u\n", m_SeqLength);
}
