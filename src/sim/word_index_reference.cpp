// The reference word index: direct-address arrays of 4^k entries and one
// separately allocated list record per occurrence, rebuilt every iteration.
#include <cstring>

#include "seq/seqdb.h"
#include "sim/word_index.h"
#include "util/log.h"
#include "util/mem.h"

static constexpr const char *kAssertModule = "word_index_reference";

#define SIZE(x) unsigned((x).size())

namespace reference_index {

unsigned *g_WordCounts = nullptr;
float *g_WordAbs = nullptr;
WordInfo **g_WordInfos = nullptr;

namespace {

// Entries of the arrays above: 4^k of the iteration that built them (k may
// change before they are released).
unsigned g_ArrayWordCount = 0;

// Weights of one word's occurrences during a pick, kept between picks.
std::vector<float> g_PickScratch;

// Set by SetPickableWeights: the word wheel is formed in double.
bool g_DoubleWheel = false;

void Release() {
  if (g_WordInfos != nullptr) {
    for (unsigned w = 0; w < g_ArrayWordCount; ++w) {
      WordInfo *WI = g_WordInfos[w];
      while (WI != nullptr) {
        WordInfo *Next = WI->Next;
        myfree(WI);
        WI = Next;
      }
    }
  }
  myfree(g_WordCounts);
  myfree(g_WordAbs);
  myfree(g_WordInfos);
  g_WordCounts = nullptr;
  g_WordAbs = nullptr;
  g_WordInfos = nullptr;
  g_ArrayWordCount = 0;
}

// The arrays are indexed by word code, so their size is 4^k entries.
void *AllocWordArray(unsigned W, size_t EntryBytes) {
  unsigned long long Bytes = (unsigned long long)W * EntryBytes;
  if (Bytes > 0xffffffffull)
    Die("Word index of %u words is too large for memory (--k %u)", W,
        g_WordLength);
  void *p = mymalloc(unsigned(Bytes));
  memset(p, 0, size_t(Bytes));
  return p;
}

void IndexSequence(unsigned SeqIndex, const char *s, unsigned L, float a) {
  const unsigned k = g_WordLength, flank = g_WordFlank;
  if (!(k < L && flank < L && flank + k < L - flank)) return;
  for (unsigned p = flank; p + k < L - flank; ++p) {
    unsigned Word = 0;
    for (unsigned j = 0; j < k; ++j)
      Word = Word * 4u + kWordCodes.Codes[(unsigned char)s[p + j]];
    asserta(Word < g_WordCount);
    ++g_WordCounts[Word];
    g_WordAbs[Word] += a;
    WordInfo *WI = (WordInfo *)mymalloc(sizeof(WordInfo));
    asserta(WI != 0);
    WI->SeqIndex = SeqIndex;
    WI->Pos = p;
    WI->Next = g_WordInfos[Word];
    g_WordInfos[Word] = WI;
  }
}

}  // namespace

void Build(const SeqDB &InDB, const std::vector<float> &InAbs, SeqDB &OutDB,
           std::vector<float> &OutAbs) {
  Release();
  g_WordCounts = (unsigned *)AllocWordArray(g_WordCount, sizeof(unsigned));
  g_WordAbs = (float *)AllocWordArray(g_WordCount, sizeof(float));
  g_WordInfos = (WordInfo **)AllocWordArray(g_WordCount, sizeof(WordInfo *));
  g_ArrayWordCount = g_WordCount;

  const unsigned InSeqCount = InDB.GetSeqCount();
  asserta(SIZE(InAbs) == InSeqCount);
  for (unsigned i = 0; i < InSeqCount; ++i) {
    const char *s = InDB.GetSeq(i);
    const unsigned L = InDB.GetSeqLength(i);
    const float a = InAbs[i];
    IndexSequence(i, s, L, a);
    OutDB.AddSeq(InDB.GetLabel(i), s, L);
    OutAbs.push_back(a);
  }
}

void SetPickableWeights() {
  float SubAbs = 0.0f;
  bool PastLimit = false;
  for (unsigned w = 0; w < g_WordCount; ++w) {
    if (g_WordCounts[w] <= 1) continue;
    SubAbs += g_WordAbs[w];
    if (SubAbs > kMaxSingleWordTotal) PastLimit = true;
  }
  g_DoubleWheel = PastLimit;
  if (PastLimit) {
    double Total = 0.0;
    for (unsigned w = 0; w < g_WordCount; ++w)
      if (g_WordCounts[w] > 1) Total += double(g_WordAbs[w]);
    LogDoubleWordWheel(Total);
  }
  const float SumAbs = SubAbs;
  if (!(SumAbs > 0.0f))
    Die("No word of length %u occurs twice with positive abundance "
        "(--k %u, --flank %u)",
        g_WordLength, g_WordLength, g_WordFlank);
  for (unsigned w = 0; w < g_WordCount; ++w)
    if (g_WordCounts[w] <= 1) g_WordAbs[w] = 0.0f;
}

bool WordWheelIsDouble() { return g_DoubleWheel; }

unsigned PickWord() {
  return g_DoubleWheel ? PickWeightedDouble(g_WordAbs, g_WordCount)
                       : PickWeighted(g_WordAbs, g_WordCount);
}

bool PickOccurrencePair(unsigned Word, const std::vector<float> &InAbs,
                        WordInfo &O1, WordInfo &O2) {
  const unsigned N = g_WordCounts[Word];
  asserta(N > 1);
  // The weights of the list, newest first. The buffer is kept: a word can
  // have millions of occurrences, and a fresh one per attempt would be
  // mapped and faulted in again each time.
  std::vector<float> &w = g_PickScratch;
  w.resize(N);
  unsigned k = 0;
  for (const WordInfo *WI = g_WordInfos[Word]; WI != nullptr && k < N;
       WI = WI->Next)
    w[k++] = InAbs[WI->SeqIndex];
  asserta(k == N);
  const unsigned i1 = PickWeighted(w.data(), N);
  asserta(w[i1] > 0.0f);
  w[i1] = 0.0f;
  const unsigned i2 = PickWeighted(w.data(), N);
  if (!(w[i2] > 0.0f)) return false;
  // The two records at list positions i1 and i2.
  const unsigned Furthest = i1 > i2 ? i1 : i2;
  const WordInfo *WI = g_WordInfos[Word];
  for (unsigned m = 0; m <= Furthest; ++m, WI = WI->Next) {
    if (m == i1) O1 = WordInfo{WI->SeqIndex, WI->Pos, nullptr};
    if (m == i2) O2 = WordInfo{WI->SeqIndex, WI->Pos, nullptr};
  }
  return true;
}

unsigned GetOccurrences(unsigned Word, std::vector<WordInfo> &Out) {
  Out.clear();
  for (const WordInfo *WI = g_WordInfos[Word]; WI != nullptr; WI = WI->Next)
    Out.push_back(*WI);
  return g_WordCounts[Word];
}

}  // namespace reference_index
