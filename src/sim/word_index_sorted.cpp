// The fast word index: the occurrences of an iteration are listed in
// indexing order, then sorted by word with a stable radix sort, so each word
// is one contiguous group (oldest first). Counts, weights and the pick come
// from the groups; nothing is 4^k in size, and a pick is a binary search on
// prefix sums that are the very sums the reference's roulette wheel forms.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "seq/seqdb.h"
#include "sim/word_index.h"
#include "util/log.h"
#include "util/options.h"
#include "util/random.h"

static constexpr const char *kAssertModule = "mivra_main";

namespace sorted_index {
namespace {

constexpr float kMaxSubAbs = 2147483648.0f;
// Digits of at most 22 bits: words of up to 11 letters sort in one
// counting pass, longer ones in two.
constexpr unsigned kMaxRadixBits = 22;

// An array that keeps its storage from one iteration to the next and grows
// without initialising, so a rebuild touches only the entries it writes.
template <class T>
struct Scratch {
  std::unique_ptr<T[]> Data;
  size_t Capacity = 0;
  void Reserve(size_t n) {
    if (n <= Capacity) return;
    Data.reset(new T[n]);
    Capacity = n;
  }
  T &operator[](size_t i) { return Data[i]; }
  const T &operator[](size_t i) const { return Data[i]; }
};

// The occurrences of one iteration, sorted by word; within a word in
// indexing order (SeqIndex, then Pos, ascending).
struct Occurrences {
  Scratch<uint32_t> Words;
  Scratch<uint64_t> Locs;  // SeqIndex << 32 | Pos
  void Reserve(size_t n) {
    Words.Reserve(n);
    Locs.Reserve(n);
  }
};

struct Index {
  Occurrences Sorted, Spare;  // Spare: the other half of each radix pass
  size_t Count = 0;
  // Words seen at least twice, ascending, with their weights.
  std::vector<uint32_t> PickWords;
  std::vector<float> PickWeights;
  std::vector<float> PickCum;  // running sum of PickWeights in word order
  // A binary search is exact only on a non-decreasing wheel of finite,
  // positive weights; otherwise picks walk the wheel as the reference does.
  bool WalkWheel = false;
};

Index g_Index;

// Positions p = flank .. L - flank - k - 1 hold a word (none when the
// record is too short).
bool WordRange(unsigned L, unsigned &First, unsigned &End) {
  const unsigned k = g_WordLength, flank = opt_flank;
  if (!(k < L && flank < L && flank + k < L - flank)) return false;
  First = flank;
  End = L - flank - k;
  return true;
}

void RadixSortByWord(Index &X) {
  const size_t n = X.Count;
  const unsigned KeyBits = 2 * g_WordLength;
  const unsigned Passes = (KeyBits + kMaxRadixBits - 1) / kMaxRadixBits;
  if (Passes == 0) return;
  const unsigned DigitBits = (KeyBits + Passes - 1) / Passes;
  const uint32_t DigitMask = (1u << DigitBits) - 1u;
  std::vector<uint32_t> Offsets(size_t(1) << DigitBits);
  for (unsigned Shift = 0; Shift < KeyBits; Shift += DigitBits) {
    Occurrences &From = X.Sorted, &To = X.Spare;
    std::fill(Offsets.begin(), Offsets.end(), 0u);
    for (size_t i = 0; i < n; ++i) ++Offsets[(From.Words[i] >> Shift) & DigitMask];
    uint32_t Sum = 0;
    for (uint32_t &o : Offsets) {
      const uint32_t c = o;
      o = Sum;
      Sum += c;
    }
    for (size_t i = 0; i < n; ++i) {
      const uint32_t d = Offsets[(From.Words[i] >> Shift) & DigitMask]++;
      To.Words[d] = From.Words[i];
      To.Locs[d] = From.Locs[i];
    }
    std::swap(X.Sorted, X.Spare);
  }
}

void ListOccurrences(Index &X, unsigned SeqIndex, const char *s, unsigned L) {
  unsigned First = 0, End = 0;
  if (!WordRange(L, First, End)) return;
  const unsigned k = g_WordLength;
  const uint32_t Mask = g_WordCount - 1u;  // 4^k - 1; 0 for k = 0
  Occurrences &O = X.Sorted;
  // Rolling code: after k letters it equals the word's full code.
  uint32_t Word = 0;
  for (unsigned j = 0; j + 1 < k; ++j)
    Word = (Word << 2) | kWordCodes.Codes[(unsigned char)s[First + j]];
  for (unsigned p = First; p < End; ++p) {
    if (k > 0)
      Word = ((Word << 2) | kWordCodes.Codes[(unsigned char)s[p + k - 1]]) & Mask;
    const size_t i = X.Count++;
    O.Words[i] = Word;
    O.Locs[i] = (uint64_t(SeqIndex) << 32) | p;
  }
}

}  // namespace

void Build(const SeqDB &InDB, const std::vector<float> &InAbs, SeqDB &OutDB,
           std::vector<float> &OutAbs) {
  Index &X = g_Index;
  const unsigned InSeqCount = InDB.GetSeqCount();
  asserta(unsigned(InAbs.size()) == InSeqCount);
  size_t Total = 0;
  for (unsigned i = 0; i < InSeqCount; ++i) {
    unsigned First = 0, End = 0;
    if (WordRange(InDB.GetSeqLength(i), First, End)) Total += End - First;
  }
  X.Sorted.Reserve(Total);
  X.Spare.Reserve(Total);
  X.Count = 0;
  for (unsigned i = 0; i < InSeqCount; ++i) {
    const char *s = InDB.GetSeq(i);
    const unsigned L = InDB.GetSeqLength(i);
    ListOccurrences(X, i, s, L);
    OutDB.AddSeq(InDB.GetLabel(i), s, L);
    OutAbs.push_back(InAbs[i]);
  }
  RadixSortByWord(X);
  X.PickWords.clear();
  X.PickWeights.clear();
  const Occurrences &O = X.Sorted;
  for (size_t Start = 0; Start < X.Count;) {
    size_t End = Start;
    // Weights add in indexing order, as the reference adds them.
    float Weight = 0.0f;
    for (; End < X.Count && O.Words[End] == O.Words[Start]; ++End)
      Weight += InAbs[size_t(O.Locs[End] >> 32)];
    if (End - Start > 1) {
      X.PickWords.push_back(O.Words[Start]);
      X.PickWeights.push_back(Weight);
    }
    Start = End;
  }
}

void SetPickableWeights() {
  Index &X = g_Index;
  float SubAbs = 0.0f;
  X.PickCum.resize(X.PickWeights.size());
  X.WalkWheel = false;
  for (size_t j = 0; j < X.PickWeights.size(); ++j) {
    const float w = X.PickWeights[j];
    if (!(w > 0.0f) || !std::isfinite(w)) X.WalkWheel = true;
    SubAbs += w;
    if (SubAbs > kMaxSubAbs) Die("SubAbs too big");
    X.PickCum[j] = SubAbs;
  }
  const float SumAbs = SubAbs;
  if (!(SumAbs > 0.0f))
    Die("No word of length %u occurs twice with positive abundance "
        "(--k %u, --flank %u)",
        g_WordLength, g_WordLength, opt_flank);
}

unsigned PickWord() {
  const Index &X = g_Index;
  const size_t m = X.PickCum.size();
  const float total = m == 0 ? 0.0f : X.PickCum[m - 1];
  const float t = RouletteThreshold(Random32(), total);
  size_t j = 0;
  if (X.WalkWheel) {
    while (j < m && !(X.PickCum[j] >= t && X.PickWeights[j] > 0.0f)) ++j;
  } else {
    j = size_t(std::lower_bound(X.PickCum.begin(), X.PickCum.end(), t) -
               X.PickCum.begin());
  }
  // Nothing qualified: the last word of the whole table, as the reference.
  return j < m ? X.PickWords[j] : g_WordCount - 1u;
}

unsigned GetOccurrences(unsigned Word, std::vector<WordInfo> &Out) {
  const Index &X = g_Index;
  const Occurrences &O = X.Sorted;
  Out.clear();
  const uint32_t *Words = O.Words.Data.get();
  const uint32_t *First = std::lower_bound(Words, Words + X.Count, Word);
  const uint32_t *Last = std::upper_bound(First, Words + X.Count, Word);
  // Newest first: the reverse of indexing order.
  for (const uint32_t *it = Last; it != First;) {
    --it;
    const uint64_t Loc = O.Locs[size_t(it - Words)];
    Out.push_back(WordInfo{unsigned(Loc >> 32), unsigned(Loc & 0xffffffffu),
                           nullptr});
  }
  return unsigned(Out.size());
}

}  // namespace sorted_index
