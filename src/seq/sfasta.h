// Streaming FASTA reader: one 16 MiB buffer per reader, records handed out as
// pointers into the buffer (valid until the next read), letters cleaned and
// compacted in place.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "seq/seqinfo.h"

// 1 for A C G T U N in either case, 0 for every other byte.
extern const unsigned char g_IsNucleoChar[256];

class SFasta {
 public:
  SFasta();
  ~SFasta();
  SFasta(const SFasta &) = delete;
  SFasta &operator=(const SFasta &) = delete;

  void Clear();
  void Open(const std::string &FileName);
  const char *GetNextSeq();    // filtered by --minlen / --maxlen
  const char *GetNextSeqLo();  // unfiltered
  bool GetNextSI(SeqInfo &SI);
  unsigned GetPctDoneX10() const;
  double GetPctDone() const;
  void Rewind();
  bool IsNucleo();
  void LogMe() const;

  std::string m_FileName;
  FILE *m_File = nullptr;
  bool m_AllowGaps = false;
  uint64_t m_FileSize = 0;
  uint64_t m_FilePos = 0;
  char *m_Buffer = nullptr;
  unsigned m_BufferSize = 0;
  unsigned m_BufferOffset = 0;
  unsigned m_BufferBytes = 0;
  const char *m_Label = nullptr;
  unsigned m_SeqLength = 0;
  unsigned m_SeqIndex = 4294967295u;
  unsigned m_ShortestLength = 0;
  unsigned m_LongestLength = 0;
  unsigned m_TooShortCount = 0;
  unsigned m_TooLongCount = 0;
  bool m_IsNucleoSet = false;
  bool m_IsNucleo = false;

 private:
  void FillCache();
  unsigned CompactLetters(unsigned SeqStart);
  void WarnBadByte(unsigned char c) const;
  uint64_t GetParsePos() const;  // file offset of the parse position
};

// Buffer size of every reader opened after this call; 16,777,216 by default.
// A test seam, so that refills can be exercised on small inputs; 0 restores
// the default.
void SetSFastaBufferSizeForTest(unsigned bytes);
// Test seam: forget that a bad-byte warning has been given in this process.
void ResetSFastaWarningForTest();
