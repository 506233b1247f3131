// The fast word index: the occurrences of an iteration are listed in
// indexing order, then sorted by word with a stable radix sort, so each word
// is one contiguous group (oldest first). As each iteration's input extends
// the previous one, only the new records are sorted and merged in. Counts, weights and the pick come
// from the groups; nothing is 4^k in size, and a pick is a binary search on
// prefix sums that are the very sums the reference's roulette wheel forms.
// Occurrences are picked in place, on running sums kept beside them.
#include <algorithm>
#include <climits>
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
  // The occurrence wheel of each word, newest first: OccCum[d] is the sum of
  // the weights of occurrences d .. end of its group, added from the group's
  // end, so that it is the running sum the roulette wheel forms over the
  // newest-first list. Words of one letter or low-complexity sequences have
  // millions of occurrences: a pick must not copy them.
  Scratch<float> OccCum;
  // Every indexed weight is finite and positive, so each occurrence wheel
  // is non-decreasing and may be searched.
  bool OccWheelSearchable = true;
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
  X.OccCum.Reserve(X.Count);
  X.OccWheelSearchable = true;
  const Occurrences &O = X.Sorted;
  for (size_t Start = 0; Start < X.Count;) {
    size_t End = Start;
    // Weights add in indexing order, as the reference adds them.
    float Weight = 0.0f;
    for (; End < X.Count && O.Words[End] == O.Words[Start]; ++End) {
      const float a = InAbs[size_t(O.Locs[End] >> 32)];
      if (!(a > 0.0f) || !std::isfinite(a)) X.OccWheelSearchable = false;
      Weight += a;
    }
    if (End - Start > 1) {
      X.PickWords.push_back(O.Words[Start]);
      X.PickWeights.push_back(Weight);
    }
    float Cum = 0.0f;
    for (size_t d = End; d > Start;) {
      --d;
      Cum += InAbs[size_t(O.Locs[d] >> 32)];
      X.OccCum[d] = Cum;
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

namespace {

// The group of Word in the sorted occurrences: [First, Last).
void WordGroup(unsigned Word, size_t &First, size_t &Last) {
  const Index &X = g_Index;
  const uint32_t *Words = X.Sorted.Words.Data.get();
  const uint32_t *Begin = std::lower_bound(Words, Words + X.Count, Word);
  const uint32_t *End = std::upper_bound(Begin, Words + X.Count, Word);
  First = size_t(Begin - Words);
  Last = size_t(End - Words);
}

// One group read newest first, in place: position m is sorted entry
// Last - 1 - m.
struct OccurrenceWheel {
  const Index &X;
  const std::vector<float> &InAbs;
  size_t Last;
  unsigned N;
  size_t Entry(unsigned m) const { return Last - 1 - m; }
  float Weight(unsigned m) const {
    return InAbs[size_t(X.Sorted.Locs[Entry(m)] >> 32)];
  }
  // The running sum of positions 0 .. m.
  float Cum(unsigned m) const { return X.OccCum[Entry(m)]; }
  WordInfo At(unsigned m) const {
    const uint64_t Loc = X.Sorted.Locs[Entry(m)];
    return WordInfo{unsigned(Loc >> 32), unsigned(Loc & 0xffffffffu), nullptr};
  }
  // The first position in [0, End) whose running sum reaches t; End when
  // none does. The sums are non-decreasing there.
  unsigned FirstReaching(float t, unsigned End) const {
    unsigned Lo = 0, Hi = End;
    while (Lo < Hi) {
      const unsigned Mid = Lo + (Hi - Lo) / 2;
      if (Cum(Mid) >= t)
        Hi = Mid;
      else
        Lo = Mid + 1;
    }
    return Lo;
  }
};

// PickWeighted over the wheel with position Zeroed (UINT_MAX: none) weighing
// 0, step for step: one draw, the same sums in the same order.
unsigned WalkOccurrenceWheel(const OccurrenceWheel &W, unsigned Zeroed) {
  float total = 0.0f;
  for (unsigned m = 0; m < W.N; ++m) total += m == Zeroed ? 0.0f : W.Weight(m);
  const float t = RouletteThreshold(Random32(), total);
  float cum = 0.0f;
  for (unsigned m = 0; m < W.N; ++m) {
    const float w = m == Zeroed ? 0.0f : W.Weight(m);
    cum += w;
    if (cum >= t && w > 0.0f) return m;
  }
  return W.N - 1u;
}

// The first pick on a searchable wheel: the total is the last running sum,
// and every weight is positive, so the first sum that reaches t wins.
unsigned SearchFirstPick(const OccurrenceWheel &W) {
  const float total = W.Cum(W.N - 1u);
  const float t = RouletteThreshold(Random32(), total);
  const unsigned m = W.FirstReaching(t, W.N);
  return m < W.N ? m : W.N - 1u;
}

// The second pick, with the first pick's position i1 weighing 0. Before i1
// the running sums are the stored ones; from i1 on they differ in rounding
// from stored sums less w[i1], so they are formed again, as the wheel would.
unsigned SearchSecondPick(const OccurrenceWheel &W, unsigned i1) {
  const float Before = i1 > 0 ? W.Cum(i1 - 1u) : 0.0f;
  float total = Before + 0.0f;
  for (unsigned m = i1 + 1u; m < W.N; ++m) total += W.Weight(m);
  const float t = RouletteThreshold(Random32(), total);
  if (i1 > 0 && Before >= t) return W.FirstReaching(t, i1);
  float cum = Before + 0.0f;
  for (unsigned m = i1 + 1u; m < W.N; ++m) {
    cum += W.Weight(m);
    if (cum >= t) return m;
  }
  return W.N - 1u;
}

}  // namespace

bool PickOccurrencePair(unsigned Word, const std::vector<float> &InAbs,
                        WordInfo &O1, WordInfo &O2) {
  const Index &X = g_Index;
  size_t First = 0, Last = 0;
  WordGroup(Word, First, Last);
  const unsigned N = unsigned(Last - First);
  asserta(N > 1);
  const OccurrenceWheel W{X, InAbs, Last, N};
  // A sum that overflows to infinity leaves a threshold the search cannot
  // place (infinity, or NaN for a draw of 0): walk such wheels.
  const bool Search =
      X.OccWheelSearchable && std::isfinite(W.Cum(N - 1u));
  const unsigned i1 = Search ? SearchFirstPick(W) : WalkOccurrenceWheel(W, UINT_MAX);
  // Spelled as the list-based pick states it.
  if (!(W.Weight(i1) > 0.0f)) AssertFailed(kAssertModule, "w[i1] > 0.0f", __LINE__);
  const unsigned i2 = Search ? SearchSecondPick(W, i1) : WalkOccurrenceWheel(W, i1);
  if (i2 == i1 || !(W.Weight(i2) > 0.0f)) return false;
  O1 = W.At(i1);
  O2 = W.At(i2);
  return true;
}

unsigned GetOccurrences(unsigned Word, std::vector<WordInfo> &Out) {
  const Index &X = g_Index;
  size_t First = 0, Last = 0;
  WordGroup(Word, First, Last);
  Out.clear();
  // Newest first: the reverse of indexing order.
  for (size_t d = Last; d != First;) {
    --d;
    const uint64_t Loc = X.Sorted.Locs[d];
    Out.push_back(WordInfo{unsigned(Loc >> 32), unsigned(Loc & 0xffffffffu),
                           nullptr});
  }
  return unsigned(Out.size());
}

}  // namespace sorted_index
