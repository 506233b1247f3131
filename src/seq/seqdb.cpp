// In-memory sequence table: loading from FASTA, appending, queries, the
// alphabet guess and the FASTA writers.
#include "seq/seqdb.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "seq/sfasta.h"
#include "util/files.h"
#include "util/format.h"
#include "util/mem.h"
#include "util/progress.h"

static constexpr const char *kAssertModule = "seqdb";

namespace {

// Capacity grows by a fixed step, so the three index arrays move rarely and
// the letters never move at all.
constexpr unsigned kGrowRecords = 10000;

constexpr unsigned kFastaLineLength = 80;

// Letters sampled by the alphabet guess, and how many of them must be
// nucleotide letters for the table to count as nucleotide.
constexpr unsigned kGuessSamples = 100;
constexpr unsigned kGuessNucleoThreshold = 80;

constexpr unsigned kReadingSteps = 1000;

char *CopyBlock(const char *Source, unsigned Bytes) {
  char *Block = (char *)mymalloc(Bytes);
  if (Bytes > 0) memcpy(Block, Source, Bytes);
  return Block;
}

}  // namespace

SeqDB::~SeqDB() { Clear(); }

void SeqDB::Clear() {
  for (unsigned i = 0; i < m_SeqCount; ++i) {
    myfree(m_Labels[i]);
    myfree(m_Seqs[i]);
  }
  myfree(m_Labels);
  myfree(m_Seqs);
  myfree(m_SeqLengths);
  m_Labels = nullptr;
  m_Seqs = nullptr;
  m_SeqLengths = nullptr;
  m_SeqCount = 0;
  m_Size = 0;
  m_Aligned = false;
  m_IsNucleo = false;
  m_IsNucleoSet = false;
}

void SeqDB::Init(bool IsNucleo) {
  Clear();
  m_IsNucleo = IsNucleo;
  m_IsNucleoSet = true;
}

void SeqDB::Grow() {
  const unsigned NewSize = m_Size + kGrowRecords;
  char **NewLabels = (char **)mymalloc(NewSize * sizeof(char *));
  char **NewSeqs = (char **)mymalloc(NewSize * sizeof(char *));
  unsigned *NewLengths = (unsigned *)mymalloc(NewSize * sizeof(unsigned));
  if (m_SeqCount > 0) {
    memcpy(NewLabels, m_Labels, m_SeqCount * sizeof(char *));
    memcpy(NewSeqs, m_Seqs, m_SeqCount * sizeof(char *));
    memcpy(NewLengths, m_SeqLengths, m_SeqCount * sizeof(unsigned));
  }
  myfree(m_Labels);
  myfree(m_Seqs);
  myfree(m_SeqLengths);
  m_Labels = NewLabels;
  m_Seqs = NewSeqs;
  m_SeqLengths = NewLengths;
  m_Size = NewSize;
}

unsigned SeqDB::AddSeq(const char *Label, const char *Seq, unsigned L) {
  if (m_SeqCount == m_Size) Grow();
  const unsigned Index = m_SeqCount;
  ++m_SeqCount;
  m_Seqs[Index] = CopyBlock(Seq, L);
  m_Labels[Index] = CopyBlock(Label, (unsigned)strlen(Label) + 1);
  m_Aligned = (Index == 0) ? true : (m_Aligned && L == m_SeqLengths[0]);
  m_SeqLengths[Index] = L;
  return Index;
}

void SeqDB::SetLetter(unsigned SeqIndex, unsigned Pos, char Letter) {
  asserta_module("seqdb", SeqIndex < m_SeqCount && Pos < m_SeqLengths[SeqIndex]);
  m_Seqs[SeqIndex][Pos] = Letter;
}

// Progress as a percentage of the file: one step more than there are
// records, the last just before the read that finds the end of the file.
static void ReadWithPercentage(SFasta &SF, SeqDB &DB) {
  ProgressStep(0, kReadingSteps, "Reading");
  for (;;) {
    ProgressStep(SF.GetPctDoneX10(), kReadingSteps, "Reading");
    const char *Seq = SF.GetNextSeq();
    if (Seq == nullptr) break;
    DB.AddSeq(SF.m_Label, Seq, SF.m_SeqLength);
  }
  ProgressStep(kReadingSteps - 1, kReadingSteps, "Reading");
}

// A pipe has no size to measure against: the progress shows the bytes read,
// updated once per buffer fill.
static void ReadWithByteCount(SFasta &SF, SeqDB &DB) {
  uint64_t Shown = 0;
  for (;;) {
    const char *Seq = SF.GetNextSeq();
    if (Seq == nullptr) break;
    DB.AddSeq(SF.m_Label, Seq, SF.m_SeqLength);
    if (SF.m_FilePos != Shown) {
      Shown = SF.m_FilePos;
      Progress(" Reading %s\r", BytesToStr(double(Shown)));
    }
  }
  Progress(" Reading %s\n", BytesToStr(double(SF.m_FilePos)));
}

void SeqDB::FromFasta(const std::string &FileName, bool AllowGaps,
                      const FastaReadOptions &Options) {
  Clear();
  SFasta SF;
  SF.Open(FileName, Options);
  SF.m_AllowGaps = AllowGaps;
  if (SF.HasSize())
    ReadWithPercentage(SF, *this);
  else
    ReadWithByteCount(SF, *this);
  GuessIsNucleo();
  Progress("%s sequences\n", CountToStr(m_SeqCount));
}

// Samples letters with the C library's generator, which this program never
// seeds, so every run draws the same positions.
bool SeqDB::GuessIsNucleo() {
  m_IsNucleoSet = true;
  // Nothing to sample: an empty table is taken as nucleotide, with no draw.
  if (m_SeqCount == 0) {
    m_IsNucleo = true;
    return m_IsNucleo;
  }
  unsigned NucleoCount = 0;
  for (unsigned Sample = 0; Sample < kGuessSamples; ++Sample) {
    const unsigned SeqIndex = (unsigned)rand() % m_SeqCount;
    const unsigned L = m_SeqLengths[SeqIndex];
    // The position is drawn even for an empty record, which then counts as
    // a letter that is not a nucleotide; the draw count stays fixed.
    const unsigned PosDraw = (unsigned)rand();
    if (L == 0) continue;
    const unsigned Pos = PosDraw % L;
    if (g_IsNucleoChar[(unsigned char)m_Seqs[SeqIndex][Pos]]) ++NucleoCount;
  }
  m_IsNucleo = (NucleoCount > kGuessNucleoThreshold);
  return m_IsNucleo;
}

void SeqDB::GetSI(unsigned Id, SeqInfo &SI) const {
  asserta(Id < m_SeqCount);
  asserta(m_IsNucleoSet);
  SI.m_Label = m_Labels[Id];
  SI.m_Seq = m_Seqs[Id];
  SI.m_L = m_SeqLengths[Id];
  SI.m_Index = Id;
  SI.m_IsNucleo = m_IsNucleo;
}

unsigned SeqDB::GetIndex(const char *Label) const {
  for (unsigned i = 0; i < m_SeqCount; ++i)
    if (strcmp(m_Labels[i], Label) == 0) return i;
  Die("SeqDB::GetIndex(%s), not found", Label);
}

void SeqDB::GetLabelToIndex(
    std::unordered_map<std::string, unsigned> &Map) const {
  Map.clear();
  for (unsigned i = 0; i < m_SeqCount; ++i) {
    const char *Label = m_Labels[i];
    if (!Map.emplace(Label, i).second) Die("Duplicate label: %s", Label);
  }
}

unsigned long long SeqDB::GetLetterCount() const {
  unsigned long long Total = 0;
  for (unsigned i = 0; i < m_SeqCount; ++i) Total += m_SeqLengths[i];
  return Total;
}

unsigned SeqDB::GetMaxSeqLength() const {
  unsigned MaxL = 0;
  for (unsigned i = 0; i < m_SeqCount; ++i)
    if (m_SeqLengths[i] > MaxL) MaxL = m_SeqLengths[i];
  return MaxL;
}

unsigned SeqDB::GetMaxLabelLength() const {
  unsigned MaxL = 0;
  for (unsigned i = 0; i < m_SeqCount; ++i) {
    const unsigned L = (unsigned)strlen(m_Labels[i]);
    if (L > MaxL) MaxL = L;
  }
  return MaxL;
}

void SeqToFasta(FILE *f, const char *Label, const char *Seq, unsigned L) {
  fprintf(f, ">%s\n", Label);
  // A line at a time through stdio (a letter at a time takes the stream's
  // lock per letter once worker threads exist); a write error surfaces when
  // the stream is closed, where the file layer checks it.
  for (unsigned i = 0; i < L; i += kFastaLineLength) {
    const unsigned n = std::min(kFastaLineLength, L - i);
    fwrite(Seq + i, 1, n, f);
    fputc('\n', f);
  }
}

void SeqDB::SeqToFasta(FILE *f, unsigned SeqIndex) const {
  ::SeqToFasta(f, GetLabel(SeqIndex), GetSeq(SeqIndex),
               GetSeqLength(SeqIndex));
}

void SeqDB::ToFasta(const std::string &FileName) const {
  FILE *f = CreateStdioFile(FileName);
  for (unsigned i = 0; i < m_SeqCount; ++i) SeqToFasta(f, i);
  CloseStdioFile(f);
}

void SeqDB::LogMe() const {
  Log("\n");
  Log("SeqDB %u seqs, aligned=%c\n", m_SeqCount, m_Aligned ? 'T' : 'F');
  if (m_SeqCount == 0) return;
  Log("Index             Label  Length  Seq\n");
  Log("-----  ----------------  ------  ---\n");
  for (unsigned i = 0; i < m_SeqCount; ++i) {
    const int L = (int)m_SeqLengths[i];
    Log("%5u", i);
    Log("  %16.16s", m_Labels[i]);
    Log("  %6u", m_SeqLengths[i]);
    Log("  %*.*s", L, L, m_Seqs[i]);
    Log("\n");
  }
}
