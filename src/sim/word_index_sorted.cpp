// The fast word index: the occurrences of an iteration are numbered in
// indexing order and sorted by word with a counting sort (word_index_layout),
// so each word is one contiguous group (oldest first). As each iteration's
// input extends the previous one, only the new records are sorted and merged
// in. Counts, weights and the pick come from the groups; a pick is a binary
// search on prefix sums that are the very sums the reference's roulette
// wheel forms. Occurrences are picked in place, on running sums kept beside
// them, formed for a word when it is first picked.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "seq/seqdb.h"
#include "sim/word_index.h"
#include "sim/word_index_layout.h"
#include "util/log.h"
#include "util/random.h"

static constexpr const char *kAssertModule = "word_index_sorted";

namespace sorted_index {
namespace {

// A thread takes part in a build only for this many positions: below it,
// starting threads costs more than it saves.
constexpr size_t kPositionsPerThread = 250000;
// A sorting thread needs this many positions to sort: each adds a pass
// over a count table of its own.
constexpr size_t kSortPositionsPerThread = 1000000;
// The threads' count tables of a build stay under this many bytes together.
constexpr size_t kMaxCountTableBytes = size_t(256) << 20;

struct Index {
  PositionLayout Layout;
  // What Layout covers: records 0 .. IndexedRecords - 1 of an input whose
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
  // When each bucket is one word: the weight of every word, summed record by
  // record, and what it covers (records 0 .. WeighedRecords - 1, with
  // abundances WeighedAbs). New records only add to it: their positions
  // come after the old ones in every group, so the sums go on in order.
  std::vector<float> WordWeight;
  unsigned WeighedRecords = 0;
  std::vector<float> WeighedAbs;
  // Past the single-precision limit: the running sums in double.
  bool DoubleWheel = false;
  std::vector<double> PickCumDouble;
  // A binary search is exact only on a non-decreasing wheel of finite,
  // positive weights; otherwise picks walk the wheel as the reference does.
  bool WalkWheel = false;
  // The occurrence wheel of each word, newest first: OccCum[d] is the sum of
  // the weights of occurrences d .. end of its group, added from the group's
  // end, so that it is the running sum the roulette wheel forms over the
  // newest-first list. Words of one letter or low-complexity sequences have
  // millions of occurrences: a pick must not copy them. Only the words
  // picked in a build need them (a few thousand of up to millions): each
  // word's are formed on its first pick, and OccFilled lists those words.
  GrowBuffer<float> OccCum;
  std::unordered_set<uint32_t> OccFilled;
  // Every indexed weight is finite and positive, so each occurrence wheel
  // is non-decreasing and may be searched.
  bool OccWheelSearchable = true;
};

Index g_Index;
unsigned g_TestThreads = 0;

unsigned BuildThreads(unsigned Threads, size_t Positions, unsigned PrefixBits) {
  if (g_TestThreads != 0) return g_TestThreads;
  const size_t ByWork = Positions / kPositionsPerThread;
  const size_t ByTables = kMaxCountTableBytes / (sizeof(uint32_t) << PrefixBits);
  if (Threads > ByWork) Threads = unsigned(ByWork);
  if (Threads > ByTables) Threads = unsigned(ByTables);
  return Threads == 0 ? 1u : Threads;
}

// A record's length and letters folded into Hash, eight letters a step
// (the input is hashed on every build). Each step is a bijection of Hash,
// so records that differ in one step always hash apart.
uint64_t HashRecord(uint64_t Hash, const char *s, unsigned L) {
  constexpr uint64_t kPrime = 1099511628211ull;
  auto Step = [&Hash](uint64_t v) {
    Hash = (Hash ^ v) * kPrime;
    Hash = (Hash << 29) | (Hash >> 35);
  };
  Step(L);
  unsigned i = 0;
  for (; i + 8 <= L; i += 8) {
    uint64_t v = 0;
    memcpy(&v, s + i, 8);
    Step(v);
  }
  uint64_t Tail = 0;
  if (i < L) memcpy(&Tail, s + i, L - i);
  Step(Tail);
  return Hash;
}

// How many leading records of InDB the current layout already covers (0
// when it cannot be reused); leaves the hash of all of InDB in Hash.
unsigned ReusableRecords(const Index &X, const SeqDB &InDB, unsigned PrefixBits,
                         uint64_t &Hash) {
  constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
  const unsigned m = InDB.GetSeqCount();
  bool Reusable = X.IndexedRecords > 0 && X.IndexedRecords <= m &&
                  X.BuiltK == g_WordLength && X.BuiltFlank == g_WordFlank &&
                  X.Layout.PrefixBits == PrefixBits;
  Hash = kOffsetBasis;
  for (unsigned i = 0; i < m; ++i) {
    if (i == X.IndexedRecords && Hash != X.RecordsHash) Reusable = false;
    Hash = HashRecord(Hash, InDB.GetSeq(i), InDB.GetSeqLength(i));
  }
  if (X.IndexedRecords == m && Hash != X.RecordsHash) Reusable = false;
  return Reusable ? X.IndexedRecords : 0;
}

// The pickable words of buckets [FirstBucket, LastBucket): one part of the
// weights pass over the sorted groups.
struct WeightPart {
  std::vector<uint32_t> Words;
  std::vector<float> Weights;
};

void WeighBuckets(const Index &X, const std::vector<float> &InAbs,
                  size_t FirstBucket, size_t LastBucket, WeightPart &Part) {
  const PositionLayout &L = X.Layout;
  for (size_t b = FirstBucket; b < LastBucket; ++b) {
    for (size_t Start = L.BucketStart[b], BucketEnd = L.BucketStart[b + 1];
         Start < BucketEnd;) {
      const uint32_t Word =
          L.LowBits == 0 ? uint32_t(b) : L.WordAt(L.Sorted[Start]);
      size_t End = Start;
      // Weights add in indexing order, as the reference adds them.
      float Weight = 0.0f;
      for (; End < BucketEnd; ++End) {
        const uint32_t Off = L.Sorted[End];
        if (L.LowBits != 0 && End > Start && L.WordAt(Off) != Word) break;
        Weight += InAbs[L.RecordOf(Off)];
      }
      if (End - Start > 1) {
        Part.Words.push_back(Word);
        Part.Weights.push_back(Weight);
      }
      Start = End;
    }
  }
}

// Words longer than the bucket prefix: every group's weight from the
// sorted order, split over threads.
void WeighGroups(Index &X, const std::vector<float> &InAbs, unsigned Threads) {
  const PositionLayout &L = X.Layout;
  const std::vector<size_t> Cuts = SplitBuckets(L, Threads);
  std::vector<WeightPart> Parts(Threads);
  RunSplit(Threads, [&](unsigned t) {
    WeighBuckets(X, InAbs, Cuts[t], Cuts[t + 1], Parts[t]);
  });
  X.PickWords.clear();
  X.PickWeights.clear();
  for (const WeightPart &P : Parts) {
    X.PickWords.insert(X.PickWords.end(), P.Words.begin(), P.Words.end());
    X.PickWeights.insert(X.PickWeights.end(), P.Weights.begin(), P.Weights.end());
  }
}

// Each bucket one word: the weights added record by record, in indexing
// order, onto those of the Reused records the previous build summed when
// their abundances have not changed (a cache-friendly scan of the new
// letters instead of a record lookup per position).
void WeighWords(Index &X, const SeqDB &InDB, const std::vector<float> &InAbs,
                unsigned Reused) {
  const PositionLayout &L = X.Layout;
  const size_t Buckets = L.BucketStart.size() - 1;
  unsigned From = 0;
  if (Reused > 0 && X.WeighedRecords == Reused && X.WordWeight.size() == Buckets &&
      memcmp(X.WeighedAbs.data(), InAbs.data(), Reused * sizeof(float)) == 0)
    From = Reused;
  if (From == 0) X.WordWeight.assign(Buckets, 0.0f);
  AddRecordWeights(L, InDB, From, InDB.GetSeqCount(), InAbs, X.WordWeight.data());
  X.WeighedRecords = InDB.GetSeqCount();
  X.WeighedAbs = InAbs;
  X.PickWords.clear();
  X.PickWeights.clear();
  for (size_t b = 0; b < Buckets; ++b) {
    if (L.BucketStart[b + 1] - L.BucketStart[b] < 2) continue;
    X.PickWords.push_back(uint32_t(b));
    X.PickWeights.push_back(X.WordWeight[b]);
  }
}

// Every occurrence wheel is non-decreasing when every indexed record's
// abundance is finite and positive.
bool OccurrenceWheelsSearchable(const PositionLayout &L,
                                const std::vector<float> &InAbs) {
  for (size_t i = 0; i < InAbs.size(); ++i) {
    const float a = InAbs[i];
    if (L.RecStart[i + 1] > L.RecStart[i] && (!(a > 0.0f) || !std::isfinite(a)))
      return false;
  }
  return true;
}

}  // namespace

void SetBuildThreadsForTest(unsigned Threads) { g_TestThreads = Threads; }

void Build(const SeqDB &InDB, const std::vector<float> &InAbs, SeqDB &OutDB,
           std::vector<float> &OutAbs, unsigned RunThreads) {
  Index &X = g_Index;
  const unsigned InSeqCount = InDB.GetSeqCount();
  asserta(unsigned(InAbs.size()) == InSeqCount);
  size_t Positions = 0;
  for (unsigned i = 0; i < InSeqCount; ++i) {
    unsigned First = 0, End = 0;
    if (WordRange(InDB.GetSeqLength(i), First, End)) Positions += End - First;
  }
  const unsigned PrefixBits = ChoosePrefixBits(g_WordLength, Positions);
  uint64_t Hash = 0;
  const unsigned Reused = ReusableRecords(X, InDB, PrefixBits, Hash);
  const unsigned Threads = BuildThreads(RunThreads, Positions, PrefixBits);
  // A test's thread count holds for the sort too, however small the input.
  ExtendLayout(X.Layout, InDB, Reused, PrefixBits, Threads,
               g_TestThreads != 0 ? 1 : kSortPositionsPerThread);
  for (unsigned i = 0; i < InSeqCount; ++i) {
    OutDB.AddSeq(InDB.GetLabel(i), InDB.GetSeq(i), InDB.GetSeqLength(i));
    OutAbs.push_back(InAbs[i]);
  }
  X.IndexedRecords = InSeqCount;
  X.RecordsHash = Hash;
  X.BuiltK = g_WordLength;
  X.BuiltFlank = g_WordFlank;
  X.OccWheelSearchable = OccurrenceWheelsSearchable(X.Layout, InAbs);
  X.OccCum.ReserveUnkept(X.Layout.Count);
  X.OccFilled.clear();
  if (X.Layout.LowBits == 0) {
    WeighWords(X, InDB, InAbs, Reused);
  } else {
    X.WeighedRecords = 0;
    WeighGroups(X, InAbs, Threads);
  }
}

void SetPickableWeights() {
  Index &X = g_Index;
  float SubAbs = 0.0f;
  bool PastLimit = false;
  X.PickCum.resize(X.PickWeights.size());
  X.WalkWheel = false;
  for (size_t j = 0; j < X.PickWeights.size(); ++j) {
    const float w = X.PickWeights[j];
    if (!(w > 0.0f) || !std::isfinite(w)) X.WalkWheel = true;
    SubAbs += w;
    if (SubAbs > kMaxSingleWordTotal) PastLimit = true;
    X.PickCum[j] = SubAbs;
  }
  X.DoubleWheel = PastLimit;
  X.PickCumDouble.clear();
  if (PastLimit) {
    double Cum = 0.0;
    for (const float w : X.PickWeights) X.PickCumDouble.push_back(Cum += double(w));
    LogDoubleWordWheel(Cum);
  }
  const float SumAbs = SubAbs;
  if (!(SumAbs > 0.0f))
    Die("No word of length %u occurs twice with positive abundance "
        "(--k %u, --flank %u)",
        g_WordLength, g_WordLength, g_WordFlank);
}

bool WordWheelIsDouble() { return g_Index.DoubleWheel; }

namespace {

// The first word whose running sum reaches t (and whose weight is positive,
// on a wheel that must be walked); m when none does.
template <class Sum>
size_t FirstWordReaching(const Index &X, const std::vector<Sum> &Cum, Sum t) {
  const size_t m = Cum.size();
  if (!X.WalkWheel)
    return size_t(std::lower_bound(Cum.begin(), Cum.end(), t) - Cum.begin());
  size_t j = 0;
  while (j < m && !(Cum[j] >= t && X.PickWeights[j] > 0.0f)) ++j;
  return j;
}

}  // namespace

unsigned PickWord() {
  const Index &X = g_Index;
  const size_t m = X.PickCum.size();
  size_t j = 0;
  if (X.DoubleWheel) {
    const double total = X.PickCumDouble[m - 1];
    j = FirstWordReaching(X, X.PickCumDouble,
                          RouletteThresholdDouble(Random32(), total));
  } else {
    const float total = m == 0 ? 0.0f : X.PickCum[m - 1];
    j = FirstWordReaching(X, X.PickCum, RouletteThreshold(Random32(), total));
  }
  // Nothing qualified: the last word of the whole table, as the reference.
  return j < m ? X.PickWords[j] : g_WordCount - 1u;
}

namespace {

// The group of Word in the sorted occurrences: [First, Last).
void WordGroup(unsigned Word, size_t &First, size_t &Last) {
  g_Index.Layout.Group(Word, First, Last);
}

WordInfo OccurrenceAt(const PositionLayout &L, size_t Entry) {
  const uint32_t Off = L.Sorted[Entry];
  const unsigned Record = L.RecordOf(Off);
  return WordInfo{Record, L.PosOf(Off, Record), nullptr};
}

// The running sums of the group [First, Last), added from its end.
void FormOccurrenceSums(Index &X, const std::vector<float> &InAbs, size_t First,
                        size_t Last) {
  const PositionLayout &L = X.Layout;
  float *Cum = X.OccCum.Data();
  float Sum = 0.0f;
  for (size_t d = Last; d > First;) {
    --d;
    Sum += InAbs[L.RecordOf(L.Sorted[d])];
    Cum[d] = Sum;
  }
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
    return InAbs[X.Layout.RecordOf(X.Layout.Sorted[Entry(m)])];
  }
  // The running sum of positions 0 .. m.
  float Cum(unsigned m) const { return X.OccCum[Entry(m)]; }
  WordInfo At(unsigned m) const {
    return OccurrenceAt(X.Layout, Entry(m));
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
  Index &X = g_Index;
  size_t First = 0, Last = 0;
  WordGroup(Word, First, Last);
  const unsigned N = unsigned(Last - First);
  asserta(N > 1);
  if (X.OccWheelSearchable && X.OccFilled.insert(Word).second)
    FormOccurrenceSums(X, InAbs, First, Last);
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
    Out.push_back(OccurrenceAt(X.Layout, d));
  }
  return unsigned(Out.size());
}

}  // namespace sorted_index
