// Streaming FASTA reader: one 16 MiB buffer per reader, records handed out as
// pointers into the buffer (valid until the next read), letters cleaned and
// compacted in place. The bytes come from a ByteSource, so a plain file, a
// pipe and gzip data all read the same way.
#pragma once

#include <cstdint>
#include <string>

#include "io/byte_source.h"
#include "seq/seqinfo.h"
#include "util/option_defaults.h"

// What a reader keeps and how it cuts labels. The defaults are those of
// --minlen, --maxlen and --trunclabels.
struct FastaReadOptions {
  // Shorter records are discarded.
  unsigned MinLength = option_default::minlen;
  // Longer records are discarded; 0: no bound.
  unsigned MaxLength = option_default::maxlen;
  // Cut each label at its first white space.
  bool TruncLabels = option_default::trunclabels;
  // For files other tools wrote (references, a detector's calls): a UTF-8
  // byte order mark, blank lines and ';' comments before the first record
  // are skipped, and a record longer than the buffer is dropped by
  // MaxLength like any other. Off for --input: a species file is mivra's own
  // format, so its first line must be a record and an over-long one is fatal.
  bool Forgiving = false;
};

// 1 for A C G T U N in either case, 0 for every other byte.
extern const unsigned char g_IsNucleoChar[256];

class SFasta {
 public:
  SFasta();
  ~SFasta();
  SFasta(const SFasta &) = delete;
  SFasta &operator=(const SFasta &) = delete;

  void Clear();
  void Open(const std::string &FileName, const FastaReadOptions &Options);
  // The records of a source already open, from its next byte.
  void Open(io::ByteSource &&Source, const FastaReadOptions &Options);
  const char *GetNextSeq();    // filtered by MinLength / MaxLength
  // Unfiltered, except that a record longer than the buffer is skipped
  // when MaxLength bounds it (it cannot be handed out whole).
  const char *GetNextSeqLo();
  bool GetNextSI(SeqInfo &SI);
  unsigned GetPctDoneX10() const;
  double GetPctDone() const;
  void Rewind();
  bool IsNucleo();
  void LogMe() const;
  // False for a pipe: the progress then has no percentage, only the bytes
  // read so far (m_FilePos).
  bool HasSize() const { return m_Source.HasSize(); }

  // The fields the letter walk reads come first, so that their offsets stay
  // small; the byte source, large and touched once per fill, comes last.
  std::string m_FileName;
  FastaReadOptions m_Options;
  bool m_AllowGaps = false;
  uint64_t m_FileSize = 0;  // as stored (compressed for gzip); 0 for a pipe
  uint64_t m_FilePos = 0;   // data offset of the cut (m_BufferBytes)
  char *m_Buffer = nullptr;
  unsigned m_BufferSize = 0;
  unsigned m_BufferOffset = 0;
  unsigned m_BufferBytes = 0;  // bytes up to the cut: whole records only
  // Bytes held: the records, then the start of the record cut at the end
  // (moved to the front by the next fill).
  unsigned m_HeldBytes = 0;
  bool m_SourceEnded = false;  // every byte of the data is in the buffer
  // No record met yet: a byte order mark, blank lines and ';' comments may
  // still be skipped.
  bool m_AtDataStart = true;
  std::string m_LongLabel;  // of a record longer than the buffer, for messages
  const char *m_Label = nullptr;
  unsigned m_SeqLength = 0;
  unsigned m_SeqIndex = 4294967295u;
  unsigned m_ShortestLength = 0;
  unsigned m_LongestLength = 0;
  unsigned m_TooShortCount = 0;
  unsigned m_TooLongCount = 0;
  bool m_IsNucleoSet = false;
  bool m_IsNucleo = false;
  io::ByteSource m_Source;

 private:
  void FillCache();
  unsigned PreambleBytes(bool LastFill, bool &Complete) const;
  void SkipLongRecord();
  [[noreturn]] void DieNotFasta() const;
  [[noreturn]] void DieLongRecord() const;
  unsigned CompactLetters(unsigned SeqStart);
  void WarnBadByte(unsigned char c) const;
  uint64_t GetParsePos() const;  // data offset of the parse position
};

// Buffer size of every reader opened after this call; 16,777,216 by default.
// A test seam, so that refills can be exercised on small inputs; 0 restores
// the default.
void SetSFastaBufferSizeForTest(unsigned bytes);
// Test seam: forget that a bad-byte warning has been given in this process.
void ResetSFastaWarningForTest();
