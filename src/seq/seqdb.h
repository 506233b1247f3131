// An in-memory, append-only table of labelled sequences addressed by a
// zero-based index. Letters are bytes in their original case, not
// NUL-terminated; each label and each sequence is its own block.
#pragma once

#include <cstdio>
#include <string>
#include <unordered_map>

#include "seq/seqinfo.h"
#include "seq/sfasta.h"
#include "util/log.h"

class SeqDB {
 public:
  SeqDB() = default;
  ~SeqDB();
  SeqDB(const SeqDB &) = delete;
  SeqDB &operator=(const SeqDB &) = delete;

  void Clear();
  void Init(bool IsNucleo);
  // Every record of a FASTA file (plain or gzip, a file or a pipe) that the
  // reader's length filter keeps, in file order.
  void FromFasta(const std::string &FileName, bool AllowGaps,
                 const FastaReadOptions &Options);
  unsigned AddSeq(const char *Label, const char *Seq, unsigned L);
  // Overwrites one letter of a record in place; its label and length stay.
  void SetLetter(unsigned SeqIndex, unsigned Pos, char Letter);

  unsigned GetSeqCount() const { return m_SeqCount; }
  const char *GetSeq(unsigned SeqIndex) const {
    asserta_module("seqdb", SeqIndex < m_SeqCount);
    return m_Seqs[SeqIndex];
  }
  const char *GetLabel(unsigned SeqIndex) const {
    asserta_module("seqdb", SeqIndex < m_SeqCount);
    return m_Labels[SeqIndex];
  }
  unsigned GetSeqLength(unsigned SeqIndex) const {
    asserta_module("seqdb", SeqIndex < m_SeqCount);
    return m_SeqLengths[SeqIndex];
  }

  void GetSI(unsigned Id, SeqInfo &SI) const;
  bool GuessIsNucleo();
  bool GetIsNucleo() const { return m_IsNucleo; }
  bool GetIsNucleoSet() const { return m_IsNucleoSet; }
  bool GetAligned() const { return m_Aligned; }
  unsigned GetSize() const { return m_Size; }  // capacity in records

  unsigned GetIndex(const char *Label) const;
  void GetLabelToIndex(std::unordered_map<std::string, unsigned> &Map) const;
  unsigned long long GetLetterCount() const;
  unsigned GetMaxSeqLength() const;
  unsigned GetMaxLabelLength() const;

  void ToFasta(const std::string &FileName) const;
  void SeqToFasta(FILE *f, unsigned SeqIndex) const;
  void LogMe() const;

 private:
  void Grow();  // capacity += 10,000 records

  char **m_Labels = nullptr;
  char **m_Seqs = nullptr;
  unsigned *m_SeqLengths = nullptr;
  unsigned m_SeqCount = 0;
  unsigned m_Size = 0;
  bool m_Aligned = false;
  bool m_IsNucleo = false;
  bool m_IsNucleoSet = false;
};

// Writes one record in the FASTA output layout: ">" label "\n", then the
// letters in lines of 80.
void SeqToFasta(FILE *f, const char *Label, const char *Seq, unsigned L);
