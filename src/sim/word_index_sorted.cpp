// The fast word index: the occurrences of an iteration are listed in
// indexing order, then sorted by word with a stable radix sort, so each word
// is one contiguous group (oldest first). As each iteration's input extends
// the previous one, only the new records are sorted and merged in. Counts, weights and the pick come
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
  // The community grows every iteration: growing by half again each time
  // keeps fresh allocations (and their page faults) rare.
  // The first Keep entries survive a reallocation.
  void Reserve(size_t n, size_t Keep = 0) {
    if (n <= Capacity) return;
    const size_t Grown = Capacity + Capacity / 2;
    Capacity = n > Grown ? n : Grown;
    std::unique_ptr<T[]> Larger(new T[Capacity]);
    std::copy(Data.get(), Data.get() + Keep, Larger.get());
    Data = std::move(Larger);
  }
  T &operator[](size_t i) { return Data[i]; }
  const T &operator[](size_t i) const { return Data[i]; }
};

// The occurrences of one iteration, sorted by word; within a word in
// indexing order (SeqIndex, then Pos, ascending).
struct Occurrences {
  Scratch<uint32_t> Words;
  Scratch<uint64_t> Locs;  // SeqIndex << 32 | Pos
  void Reserve(size_t n, size_t Keep = 0) {
    Words.Reserve(n, Keep);
    Locs.Reserve(n, Keep);
  }
};

struct Index {
  Occurrences Sorted;
  size_t Count = 0;
  // Occurrences of the records new since the last build, sorted apart and
  // then merged in.
  Occurrences Added, AddedSpare;
  size_t AddedCount = 0;
  // What Sorted covers: records 0 .. IndexedRecords - 1 of an input whose
  // lengths and letters hash to RecordsHash, indexed with BuiltK / BuiltFlank.
  // Each iteration's input is the previous input plus its new chimeras, so
  // the next build only has to add those.
  unsigned IndexedRecords = 0;
  uint64_t RecordsHash = 0;
  unsigned BuiltK = 0, BuiltFlank = 0;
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

// Stable LSD radix sort of the first n entries of A by word; B is scratch.
void RadixSortByWord(Occurrences &A, Occurrences &B, size_t n) {
  const unsigned KeyBits = 2 * g_WordLength;
  const unsigned Passes = (KeyBits + kMaxRadixBits - 1) / kMaxRadixBits;
  if (Passes == 0) return;
  const unsigned DigitBits = (KeyBits + Passes - 1) / Passes;
  const uint32_t DigitMask = (1u << DigitBits) - 1u;
  std::vector<uint32_t> Offsets(size_t(1) << DigitBits);
  for (unsigned Shift = 0; Shift < KeyBits; Shift += DigitBits) {
    std::fill(Offsets.begin(), Offsets.end(), 0u);
    for (size_t i = 0; i < n; ++i) ++Offsets[(A.Words[i] >> Shift) & DigitMask];
    uint32_t Sum = 0;
    for (uint32_t &o : Offsets) {
      const uint32_t c = o;
      o = Sum;
      Sum += c;
    }
    for (size_t i = 0; i < n; ++i) {
      const uint32_t d = Offsets[(A.Words[i] >> Shift) & DigitMask]++;
      B.Words[d] = A.Words[i];
      B.Locs[d] = A.Locs[i];
    }
    std::swap(A, B);
  }
}

// Merges the sorted new occurrences into the sorted old ones, in place from
// the back. On equal words the old come first: they belong to lower record
// indexes.
void MergeAdded(Index &X) {
  const size_t n = X.Count + X.AddedCount;
  X.Sorted.Reserve(n, X.Count);
  Occurrences &Out = X.Sorted;
  const Occurrences &New = X.Added;
  size_t i = X.Count, j = X.AddedCount, d = n;
  while (j > 0) {
    --d;
    if (i > 0 && Out.Words[i - 1] > New.Words[j - 1]) {
      --i;
      Out.Words[d] = Out.Words[i];
      Out.Locs[d] = Out.Locs[i];
    } else {
      --j;
      Out.Words[d] = New.Words[j];
      Out.Locs[d] = New.Locs[j];
    }
  }
  X.Count = n;
}

void ListOccurrences(Occurrences &O, size_t &Count, unsigned SeqIndex,
                     const char *s, unsigned L) {
  unsigned First = 0, End = 0;
  if (!WordRange(L, First, End)) return;
  const unsigned k = g_WordLength;
  const uint32_t Mask = g_WordCount - 1u;  // 4^k - 1; 0 for k = 0
  // Rolling code: after k letters it equals the word's full code.
  uint32_t Word = 0;
  for (unsigned j = 0; j + 1 < k; ++j)
    Word = (Word << 2) | kWordCodes.Codes[(unsigned char)s[First + j]];
  for (unsigned p = First; p < End; ++p) {
    if (k > 0)
      Word = ((Word << 2) | kWordCodes.Codes[(unsigned char)s[p + k - 1]]) & Mask;
    const size_t i = Count++;
    O.Words[i] = Word;
    O.Locs[i] = (uint64_t(SeqIndex) << 32) | p;
  }
}

// FNV-1a over a record's length and letters, continuing Hash.
uint64_t HashRecord(uint64_t Hash, const char *s, unsigned L) {
  constexpr uint64_t kPrime = 1099511628211ull;
  for (unsigned b = 0; b < 4; ++b) Hash = (Hash ^ ((L >> (8 * b)) & 0xffu)) * kPrime;
  for (unsigned i = 0; i < L; ++i) Hash = (Hash ^ (unsigned char)s[i]) * kPrime;
  return Hash;
}

// How many leading records of InDB the current sorted list already covers
// (0 when it cannot be reused); leaves the hash of all of InDB in Hash.
unsigned ReusableRecords(const Index &X, const SeqDB &InDB, uint64_t &Hash) {
  constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
  const unsigned m = InDB.GetSeqCount();
  bool Reusable = X.IndexedRecords > 0 && X.IndexedRecords <= m &&
                  X.BuiltK == g_WordLength && X.BuiltFlank == opt_flank;
  Hash = kOffsetBasis;
  for (unsigned i = 0; i < m; ++i) {
    if (i == X.IndexedRecords && Hash != X.RecordsHash) Reusable = false;
    Hash = HashRecord(Hash, InDB.GetSeq(i), InDB.GetSeqLength(i));
  }
  if (X.IndexedRecords == m && Hash != X.RecordsHash) Reusable = false;
  return Reusable ? X.IndexedRecords : 0;
}

}  // namespace

void Build(const SeqDB &InDB, const std::vector<float> &InAbs, SeqDB &OutDB,
           std::vector<float> &OutAbs) {
  Index &X = g_Index;
  const unsigned InSeqCount = InDB.GetSeqCount();
  asserta(unsigned(InAbs.size()) == InSeqCount);
  uint64_t Hash = 0;
  const unsigned Reused = ReusableRecords(X, InDB, Hash);
  if (Reused == 0) X.Count = 0;
  size_t NewTotal = 0;
  for (unsigned i = Reused; i < InSeqCount; ++i) {
    unsigned First = 0, End = 0;
    if (WordRange(InDB.GetSeqLength(i), First, End)) NewTotal += End - First;
  }
  X.Added.Reserve(NewTotal);
  X.AddedSpare.Reserve(NewTotal);
  X.AddedCount = 0;
  for (unsigned i = 0; i < InSeqCount; ++i) {
    const char *s = InDB.GetSeq(i);
    const unsigned L = InDB.GetSeqLength(i);
    if (i >= Reused) ListOccurrences(X.Added, X.AddedCount, i, s, L);
    OutDB.AddSeq(InDB.GetLabel(i), s, L);
    OutAbs.push_back(InAbs[i]);
  }
  RadixSortByWord(X.Added, X.AddedSpare, X.AddedCount);
  MergeAdded(X);
  X.IndexedRecords = InSeqCount;
  X.RecordsHash = Hash;
  X.BuiltK = g_WordLength;
  X.BuiltFlank = opt_flank;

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
