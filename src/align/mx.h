// Reusable two-dimensional dynamic-programming matrices. A matrix keeps its
// storage between uses: a request that fits costs nothing, and a request that
// does not replaces the storage with a larger square one that has spare room,
// so the next slightly larger request still fits. Every live matrix is
// entered in one class-wide registry, and the class counts allocations and
// bytes held for the whole process. A matrix belongs to one thread at a
// time; the registry and the counts may be updated from several at once.
#pragma once

#include <atomic>
#include <climits>
#include <list>

class SeqDB;
struct SeqInfo;

// Cell value that marks a cell nobody has set (shown as "?").
constexpr float kMxUnsetValue = -800000000.0f;
// Anything below this is treated as minus infinity (shown as "*").
constexpr float kMxMinusInfinityThreshold = -4500000000.0f;

// Storage is square with this many spare rows and columns beyond the larger
// request, so that slightly larger requests that follow still fit.
constexpr unsigned kMxSpareRowsCols = 16;

// Bits of the Opts argument of MxBase::LogMe.
constexpr unsigned kMxLogOptLog = 1;        // show ln(cell)
constexpr unsigned kMxLogOptExp = 2;        // show exp(cell) (when bit 1 clear)
constexpr unsigned kMxLogOptLetterAtIndex = 4;  // letter i against row i

class MxBase {
 public:
  MxBase();
  // Keep these in this order: the slot order is part of the class's layout.
  virtual ~MxBase();
  virtual unsigned GetTypeSize() const = 0;
  virtual unsigned GetBytes() const = 0;
  virtual void AllocData(unsigned RowCount, unsigned ColCount) = 0;
  virtual void FreeData() = 0;
  virtual const char *GetAsStr(unsigned i, unsigned j) const = 0;

  MxBase(const MxBase &) = delete;
  MxBase &operator=(const MxBase &) = delete;

  void Alloc(const char *Name, unsigned RowCount, unsigned ColCount,
             const SeqDB *DB, unsigned IdA, unsigned IdB, const SeqInfo *SA,
             const SeqInfo *SB);
  void Alloc(const char *Name, unsigned RowCount, unsigned ColCount,
             const SeqDB *DB, unsigned IdA, unsigned IdB);
  void Alloc(const char *Name, unsigned RowCount, unsigned ColCount,
             const SeqInfo *SA, const SeqInfo *SB);

  void LogMe(bool WithData = true, unsigned Opts = 0) const;

  static void OnCtor(MxBase *M);
  static void OnDtor(MxBase *M);
  static void LogCounts();

  char m_Name[32];
  char m_Alpha[32];
  char m_Alpha2[32];
  unsigned m_RowCount = 0;
  unsigned m_ColCount = 0;
  unsigned m_AllocatedRowCount = 0;
  unsigned m_AllocatedColCount = 0;
  const SeqDB *m_SeqDB = nullptr;
  unsigned m_IdA = UINT_MAX;
  unsigned m_IdB = UINT_MAX;
  const SeqInfo *m_SA = nullptr;
  const SeqInfo *m_SB = nullptr;

  // Class-wide: the registry (null while no matrix is alive) and the counts.
  // Statistics of the whole process, so they stay shared: the counts are
  // atomic, and the registry and the byte totals change under one lock
  // inside the class (read them only while no matrix is being allocated).
  static std::list<MxBase *> *m_Matrices;
  static std::atomic<unsigned> m_AllocCount;
  static std::atomic<unsigned> m_ZeroAllocCount;
  static std::atomic<unsigned> m_GrowAllocCount;
  static double m_TotalBytes;
  static double m_MaxBytes;

 private:
  // Letters along the rows (A) or columns (B), null when no sequence is known.
  const char *GetSeqLetters(bool RowAxis, unsigned &L) const;
  char GetAxisLetter(bool RowAxis, unsigned Index, unsigned Opts) const;
  void LogAlphabetData(const char *Alpha, bool ByteIndexed, int Width) const;
  void LogGridData(unsigned Opts, int Width) const;
  const char *GetCellText(unsigned i, unsigned j, unsigned Opts) const;
};

// Whether every growth of a matrix's storage is written to the log
// (--logmemgrows). One switch for the process, set by the command before any
// matrix is made; off by default. Only the thread that writes the log may
// grow matrices while it is on.
void SetMxGrowthLog(bool On);
bool MxGrowthLogged();

// Text of a float cell, in a 16-byte buffer of the calling thread that each
// call overwrites:
// "?" for an unset cell, "*" for minus infinity, "." for zero, otherwise a
// number, always 12 characters wide for the three marks.
const char *MxFloatToStr(float Value);

template <class T>
class Mx : public MxBase {
 public:
  Mx() = default;
  ~Mx() override { FreeData(); }

  unsigned GetTypeSize() const override { return sizeof(T); }
  unsigned GetBytes() const override {
    return m_AllocatedRowCount * m_AllocatedColCount * GetTypeSize() +
           m_AllocatedRowCount * unsigned(sizeof(T *));
  }
  void AllocData(unsigned RowCount, unsigned ColCount) override;
  void FreeData() override;
  const char *GetAsStr(unsigned i, unsigned j) const override;

  // Row pointers; cell (i, j) is m_Data[i][j]. Null when nothing is held.
  T **m_Data = nullptr;
};

template <>
const char *Mx<float>::GetAsStr(unsigned i, unsigned j) const;
template <>
const char *Mx<unsigned char>::GetAsStr(unsigned i, unsigned j) const;

extern template class Mx<float>;
extern template class Mx<unsigned char>;
