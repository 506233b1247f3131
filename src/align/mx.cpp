/*
 * Keeps the matrix store behind the aligner's byte and float matrices. Every MxBase joins a
 * process-wide list when built and leaves it when destroyed. Alloc reuses storage that is already
 * large enough and otherwise frees it and allocates a square of spare-padded side through the
 * typed Mx<T> routines, keeping call counts and byte totals as it goes. LogMe dumps a matrix to
 * the log, either as a table over its alphabet or as a grid labelled with the letters of the
 * sequences it was allocated for.
 */
#include "align/mx.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "seq/seqdb.h"
#include "seq/seqinfo.h"
#include "util/format.h"
#include "util/log.h"
#include "util/mem.h"

static constexpr const char *kAssertModule = "mx";

namespace {

constexpr unsigned kSpareRowsCols = kMxSpareRowsCols;
constexpr unsigned kNameBytes = 32;
constexpr size_t kCellTextBytes = 16;
constexpr float kMxZoomThreshold = 100000.0f;

// Read and written with relaxed order: it only decides whether growth lines reach the log.
std::atomic<bool> g_LogGrowth{false};

// Guards the registry and the byte totals; the counts are atomic.
std::mutex &RegistryLock() {
  static std::mutex Lock;
  return Lock;
}

// Truncates to kNameBytes - 1 characters plus the terminator; a 40-character name keeps its first
// 31.
void CopyName(char *Dest, const char *Name) {
  size_t n = strlen(Name);
  if (n > kNameBytes - 1) n = kNameBytes - 1;
  memcpy(Dest, Name, n);
  Dest[n] = 0;
}

}  // namespace

// Created by the first constructor and deleted when the last matrix leaves, so it is null whenever
// no matrix is alive.
std::list<MxBase *> *MxBase::m_Matrices = nullptr;
std::atomic<unsigned> MxBase::m_AllocCount{0};
std::atomic<unsigned> MxBase::m_ZeroAllocCount{0};
std::atomic<unsigned> MxBase::m_GrowAllocCount{0};
double MxBase::m_TotalBytes = 0;
double MxBase::m_MaxBytes = 0;

MxBase::MxBase() {
  m_Name[0] = 0;
  m_Alpha[0] = 0;
  m_Alpha2[0] = 0;
  OnCtor(this);
}

// The derived destructor has already freed the data by the time this runs.
MxBase::~MxBase() { OnDtor(this); }

void MxBase::OnCtor(MxBase *M) {
  std::lock_guard<std::mutex> Guard(RegistryLock());
  if (m_Matrices == nullptr) m_Matrices = new std::list<MxBase *>;
  m_Matrices->push_front(M);
}

// A linear search that removes the first entry equal to M; a matrix not in the list only draws a
// warning.
void MxBase::OnDtor(MxBase *M) {
  std::lock_guard<std::mutex> Guard(RegistryLock());
  if (m_Matrices == nullptr) {
    Warning("MxBase::OnDtor, m_Matrices = 0");
    return;
  }
  for (auto p = m_Matrices->begin(); p != m_Matrices->end(); ++p) {
    if (*p != M) continue;
    m_Matrices->erase(p);
    if (m_Matrices->empty()) {
      delete m_Matrices;
      m_Matrices = nullptr;
    }
    return;
  }
  Warning("MxBase::OnDtor, not found");
}

// m_ZeroAllocCount counts calls made on a matrix that holds no storage, either before its first
// allocation or after FreeData.
void MxBase::Alloc(const char *Name, unsigned RowCount, unsigned ColCount,
                   const SeqDB *DB, unsigned IdA, unsigned IdB,
                   const SeqInfo *SA, const SeqInfo *SB) {
  m_AllocCount.fetch_add(1, std::memory_order_relaxed);
  if (m_AllocatedRowCount == 0)
    m_ZeroAllocCount.fetch_add(1, std::memory_order_relaxed);

  // With a database, both ids must name sequences, and each side needs one more row or column than
  // its sequence has letters.
  if (DB != nullptr) {
    // Spelled out so that the message names UINT_MAX, not its expansion.
    if (IdA == UINT_MAX) AssertFailed(kAssertModule, "IdA != UINT_MAX", __LINE__);
    if (IdB == UINT_MAX) AssertFailed(kAssertModule, "IdB != UINT_MAX", __LINE__);
    asserta(RowCount >= DB->GetSeqLength(IdA) + 1);
    asserta(ColCount >= DB->GetSeqLength(IdB) + 1);
  }

  // Storage only grows: a request that fits changes just the logical sizes. Rows 101 and columns
  // 51 allocate a square of side 101 + kSpareRowsCols, so a later request of 51 rows by 101
  // columns reuses it.
  if (RowCount > m_AllocatedRowCount || ColCount > m_AllocatedColCount) {
    if (m_AllocatedRowCount > 0) {
      if (MxGrowthLogged())
        Log("MxBase::Alloc grow %s %u x %u -> %u x %u, %s bytes\n", Name,
            m_AllocatedRowCount, m_AllocatedColCount, RowCount, ColCount,
            CountToStr(GetBytes()));
      m_GrowAllocCount.fetch_add(1, std::memory_order_relaxed);
    }
    // Measured before the storage is freed, so that the running total swaps the old size for the
    // new one.
    double Freed = GetBytes();
    FreeData();
    unsigned N = RowCount + kSpareRowsCols;
    if (ColCount + kSpareRowsCols > N) N = ColCount + kSpareRowsCols;
    AllocData(N, N);
    // m_MaxBytes is the high-water mark of m_TotalBytes across all matrices.
    std::lock_guard<std::mutex> Guard(RegistryLock());
    m_TotalBytes -= Freed;
    m_TotalBytes += GetBytes();
    if (m_TotalBytes > m_MaxBytes) m_MaxBytes = m_TotalBytes;
  }

  // Set on every call, grown or not, so the dump names the latest sequences even when the storage
  // is reused.
  CopyName(m_Name, Name);
  m_RowCount = RowCount;
  m_ColCount = ColCount;
  m_SeqDB = DB;
  m_IdA = IdA;
  m_IdB = IdB;
  m_SA = SA;
  m_SB = SB;
}

void MxBase::Alloc(const char *Name, unsigned RowCount, unsigned ColCount,
                   const SeqDB *DB, unsigned IdA, unsigned IdB) {
  Alloc(Name, RowCount, ColCount, DB, IdA, IdB, nullptr, nullptr);
}

void MxBase::Alloc(const char *Name, unsigned RowCount, unsigned ColCount,
                   const SeqInfo *SA, const SeqInfo *SB) {
  Alloc(Name, RowCount, ColCount, nullptr, UINT_MAX, UINT_MAX, SA, SB);
}

void MxBase::LogCounts() {
  Log("\n");
  Log("MxBase::LogCounts()\n");
  Log("      What           N\n");
  Log("----------  ----------\n");
  Log("    Allocs  %10u\n", m_AllocCount.load());
  Log("ZeroAllocs  %10u\n", m_ZeroAllocCount.load());
  Log("     Grows  %10u\n", m_GrowAllocCount.load());
  Log("     Bytes  %10.10s\n", BytesToStr(m_TotalBytes));
  Log(" Max bytes  %10.10s\n", BytesToStr(m_MaxBytes));
}

void SetMxGrowthLog(bool On) {
  g_LogGrowth.store(On, std::memory_order_relaxed);
}

bool MxGrowthLogged() { return g_LogGrowth.load(std::memory_order_relaxed); }

const char *MxFloatToStr(float Value) {
  // One buffer per thread: the returned text stays valid until that thread's next call. Every case
  // is right-aligned in 12 characters, and only values beyond ±100000 switch to %g.
  thread_local char Text[kCellTextBytes];
  if (Value == kMxUnsetValue)
    snprintf(Text, sizeof(Text), "%12.12s", "?");
  else if (Value < kMxMinusInfinityThreshold)
    snprintf(Text, sizeof(Text), "%12.12s", "*");
  else if (Value == 0.0f)
    snprintf(Text, sizeof(Text), "%12.12s", ".");
  else if (Value < -kMxZoomThreshold || Value > kMxZoomThreshold)
    snprintf(Text, sizeof(Text), "%12.4g", Value);
  else
    snprintf(Text, sizeof(Text), "%12.5f", Value);
  return Text;
}

// ---------------------------------------------------------------------------
// Matrix dump

const char *MxBase::GetSeqLetters(bool RowAxis, unsigned &L) const {
  L = 0;
  // A database id takes precedence over a SeqInfo; with neither, L stays 0 and the result is null.
  unsigned Id = RowAxis ? m_IdA : m_IdB;
  const SeqInfo *SI = RowAxis ? m_SA : m_SB;
  if (m_SeqDB != nullptr && Id != UINT_MAX) {
    L = m_SeqDB->GetSeqLength(Id);
    return m_SeqDB->GetSeq(Id);
  }
  if (SI != nullptr) {
    L = SI->m_L;
    return SI->m_Seq;
  }
  return nullptr;
}

// With the letter-at-index option, letter i stands against row i; without
// it, row 0 is the empty prefix and letter i - 1 stands against row i.
char MxBase::GetAxisLetter(bool RowAxis, unsigned Index, unsigned Opts) const {
  unsigned L = 0;
  const char *Seq = GetSeqLetters(RowAxis, L);
  if (Seq == nullptr) return ' ';
  // Without the letter-at-index option, row 3 shows Seq[2]; an index past the sequence shows a
  // space.
  unsigned Pos = Index;
  if ((Opts & kMxLogOptLetterAtIndex) == 0) {
    if (Index == 0) return ' ';
    Pos = Index - 1;
  }
  return Pos < L ? Seq[Pos] : ' ';
}

const char *MxBase::GetCellText(unsigned i, unsigned j, unsigned Opts) const {
  const char *Text = GetAsStr(i, j);
  // With the log or exp option, the cell's text is parsed back into a number and transformed
  // before it is printed again.
  if ((Opts & (kMxLogOptLog | kMxLogOptExp)) == 0) return Text;
  double Value = atof(Text);
  if (Opts & kMxLogOptLog)
    Value = log(Value);
  else
    Value = exp(Value);
  return MxFloatToStr(float(Value));
}

void MxBase::LogAlphabetData(const char *Alpha, bool ByteIndexed,
                             int Width) const {
  Log("// Alphabet=%s\n", Alpha);
  Log("//      ");
  unsigned N = unsigned(strlen(Alpha));
  for (unsigned k = 0; k < N; ++k) Log(" %*c", Width, Alpha[k]);
  Log("\n");
  for (unsigned r = 0; r < N; ++r) {
    char a = Alpha[r];
    Log("/* %c */ {", a);
    for (unsigned c = 0; c < N; ++c) {
      // When byte-indexed, a letter's byte value is the index, as in the 256 by 256 nucleotide
      // matrix; otherwise its position in the alphabet is used.
      unsigned i = ByteIndexed ? (unsigned char)a : r;
      unsigned j = ByteIndexed ? (unsigned char)Alpha[c] : c;
      Log("%s,", GetAsStr(i, j));
    }
    Log("},  // %c\n", a);
  }
}

void MxBase::LogGridData(unsigned Opts, int Width) const {
  unsigned LA = 0, LB = 0;
  bool RowSeqKnown = GetSeqLetters(true, LA) != nullptr;
  bool ColSeqKnown = GetSeqLetters(false, LB) != nullptr;

  // Column numbers are shown modulo 10^Width so they fit their column.
  unsigned long long P = 1;
  // P becomes 10^Width, so column 1234 prints as 234 when Width is 3. The loop stops once P
  // exceeds UINT_MAX, and at that point j % P leaves every column number whole.
  for (int k = 0; k < Width && P <= UINT_MAX; ++k) P *= 10;

  if (ColSeqKnown) {
    if (RowSeqKnown) Log("  ");
    Log("%5.5s", "");
    for (unsigned j = 0; j < m_ColCount; ++j)
      Log("%*c", Width, GetAxisLetter(false, j, Opts));
    Log("\n");
  }
  if (RowSeqKnown) Log("  ");
  Log("%5.5s", "");
  for (unsigned j = 0; j < m_ColCount; ++j)
    Log("%*u", Width, unsigned(j % P));
  Log("\n");

  for (unsigned i = 0; i < m_RowCount; ++i) {
    if (RowSeqKnown) Log("%c ", GetAxisLetter(true, i, Opts));
    Log("%4u ", i);
    for (unsigned j = 0; j < m_ColCount; ++j)
      Log("%s", GetCellText(i, j, Opts));
    Log("\n");
  }
}

void MxBase::LogMe(bool WithData, unsigned Opts) const {
  Log("\n");
  if (Opts & kMxLogOptExp)
    Log("Exp ");
  else if (Opts & kMxLogOptLog)
    Log("Log ");

  Log("%s(%p) Rows %u/%u, Cols %u/%u", m_Name, (const void *)this, m_RowCount,
      m_AllocatedRowCount, m_ColCount, m_AllocatedColCount);
  if (m_SeqDB != nullptr && m_IdA != UINT_MAX)
    Log(", A=%s", m_SeqDB->GetLabel(m_IdA));
  else if (m_SA != nullptr)
    Log(", A=%s", m_SA->m_Label);
  if (m_SeqDB != nullptr && m_IdB != UINT_MAX)
    Log(", B=%s", m_SeqDB->GetLabel(m_IdB));
  else if (m_SB != nullptr)
    Log(", B=%s", m_SB->m_Label);
  Log("\n");

  // The header line is still logged for an empty matrix or when the data are not wanted.
  if (!WithData || m_RowCount == 0 || m_ColCount == 0) return;

  // Every cell of a given element type prints at one width, so cell (0, 0) sets the column width.
  int Width = int(strlen(GetAsStr(0, 0)));
  if (m_Alpha[0] != 0)
    LogAlphabetData(m_Alpha, true, Width);
  else if (m_Alpha2[0] != 0)
    LogAlphabetData(m_Alpha2, false, Width);
  else
    LogGridData(Opts, Width);
}

// ---------------------------------------------------------------------------
// Mx<T>

template <class T>
void Mx<T>::AllocData(unsigned RowCount, unsigned ColCount) {
  if (MxGrowthLogged())
    Log("MxBase::AllocData(%u,%u) %s bytes, Name=%s\n", RowCount, ColCount,
        CountToStr(GetBytes()), m_Name);
  // A pointer array followed by one separate block per row; FreeData gives them back in the same
  // two steps.
  m_Data = (T **)mymalloc(RowCount * unsigned(sizeof(T *)));
  for (unsigned i = 0; i < RowCount; ++i)
    m_Data[i] = (T *)mymalloc(ColCount * GetTypeSize());
  m_AllocatedRowCount = RowCount;
  m_AllocatedColCount = ColCount;
}

template <class T>
void Mx<T>::FreeData() {
  // Loops over the allocated row count, not the logical one, because every allocated row has its
  // own block.
  for (unsigned i = 0; i < m_AllocatedRowCount; ++i) myfree(m_Data[i]);
  myfree(m_Data);
  m_Data = nullptr;
  m_RowCount = 0;
  m_ColCount = 0;
  m_AllocatedRowCount = 0;
  m_AllocatedColCount = 0;
}

template <>
const char *Mx<float>::GetAsStr(unsigned i, unsigned j) const {
  return MxFloatToStr(m_Data[i][j]);
}

template <>
const char *Mx<unsigned char>::GetAsStr(unsigned i, unsigned j) const {
  // A byte cell prints as the character of its value, one character wide.
  thread_local char Text[2];
  Text[0] = char(m_Data[i][j]);
  Text[1] = 0;
  return Text;
}

// The template bodies live in this file, so the two element types used elsewhere are instantiated
// here.
template class Mx<float>;
template class Mx<unsigned char>;
