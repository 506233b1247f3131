#include "sim/word_index_layout.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "seq/seqdb.h"
#include "sim/word_index.h"

namespace sorted_index {
namespace {

// Records hold about 1,500 positions: blocks of 1,024 keep the table small
// enough to stay in cache and leave a record or two per block.
constexpr unsigned kBlockShift = 10;
// The bucket table has at most 2^24 entries (64 MB), and about two per
// position on small inputs, so that it never dwarfs the index.
constexpr unsigned kMaxPrefixBits = 24;
constexpr unsigned kMinPrefixBits = 16;

// Threads for a counting sort of Positions positions: each thread adds a
// pass over a count table of its own, which only pays when it has
// PerThread positions or more to sort.
unsigned SortThreads(size_t Positions, unsigned Threads, size_t PerThread) {
  const size_t ByWork = Positions / PerThread;
  if (Threads > ByWork) Threads = unsigned(ByWork);
  return Threads == 0 ? 1u : Threads;
}

// The offsets of records Reused .. end, and the block table over all.
void SetRecordOffsets(PositionLayout &X, const SeqDB &DB, unsigned Reused) {
  const unsigned m = DB.GetSeqCount();
  X.RecStart.resize(size_t(Reused) + 1);
  if (Reused == 0) X.RecStart[0] = 0;
  uint64_t Next = X.RecStart[Reused];
  for (unsigned i = Reused; i < m; ++i) {
    unsigned First = 0, End = 0;
    if (WordRange(DB.GetSeqLength(i), First, End)) Next += End - First;
    if (Next > 0xffffffffull)
      Die("Word index of more than 4294967295 positions (%u records)", m);
    X.RecStart.push_back(uint32_t(Next));
  }
  const size_t Blocks = size_t(Next >> kBlockShift) + 1;
  X.BlockRec.resize(Blocks);
  unsigned r = 0;
  for (size_t b = 0; b < Blocks; ++b) {
    const uint64_t Offset = uint64_t(b) << kBlockShift;
    while (r + 1 < m && X.RecStart[r + 1] <= Offset) ++r;
    X.BlockRec[b] = r;
  }
}

// Calls Visit(prefix, offset, record) for every position of records
// [First, Last) in indexing order.
template <class V>
void ScanRecords(const PositionLayout &X, const SeqDB &DB, unsigned FirstRec,
                 unsigned LastRec, V Visit) {
  const unsigned k = X.K;
  const uint32_t Mask = g_WordCount - 1u;  // 4^k - 1; 0 for k = 0
  for (unsigned i = FirstRec; i < LastRec; ++i) {
    const char *s = DB.GetSeq(i);
    unsigned First = 0, End = 0;
    if (!WordRange(DB.GetSeqLength(i), First, End)) continue;
    uint32_t Offset = X.RecStart[i];
    // Rolling code: after k letters it equals the word's full code.
    uint32_t Word = 0;
    for (unsigned j = 0; j + 1 < k; ++j)
      Word = (Word << 2) | kWordCodes.Codes[(unsigned char)s[First + j]];
    for (unsigned p = First; p < End; ++p) {
      if (k > 0)
        Word = ((Word << 2) | kWordCodes.Codes[(unsigned char)s[p + k - 1]]) & Mask;
      Visit(Word >> X.LowBits, Offset++, i);
    }
  }
}

// Records [FirstRec, LastRec) cut into Parts runs of about equal positions.
std::vector<unsigned> SplitRecords(const PositionLayout &X, unsigned FirstRec,
                                   unsigned LastRec, unsigned Parts) {
  std::vector<unsigned> Cuts(size_t(Parts) + 1, LastRec);
  Cuts[0] = FirstRec;
  const uint64_t Lo = X.RecStart[FirstRec], Hi = X.RecStart[LastRec];
  for (unsigned t = 1; t < Parts; ++t) {
    const uint64_t Target = Lo + (Hi - Lo) * t / Parts;
    Cuts[t] = unsigned(std::lower_bound(X.RecStart.begin() + FirstRec,
                                        X.RecStart.begin() + LastRec, Target) -
                       X.RecStart.begin());
    if (Cuts[t] < Cuts[t - 1]) Cuts[t] = Cuts[t - 1];
  }
  return Cuts;
}

// A stable counting sort by prefix of the offsets of records
// [FirstRec, LastRec) into Dest, leaving the bucket starts in Start. Each
// thread counts and places one run of records; within a bucket the runs
// follow each other in record order, so any thread count gives one order.
void CountingSort(PositionLayout &X, const SeqDB &DB, unsigned FirstRec,
                  unsigned LastRec, uint32_t *Dest, std::vector<uint32_t> &Start,
                  unsigned Threads) {
  const size_t Buckets = size_t(1) << X.PrefixBits;
  const std::vector<unsigned> Cuts = SplitRecords(X, FirstRec, LastRec, Threads);
  std::vector<std::vector<uint32_t>> &Cursor = X.Cursors;
  if (Cursor.size() < Threads) Cursor.resize(Threads);
  RunSplit(Threads, [&](unsigned t) {
    Cursor[t].assign(Buckets, 0u);
    uint32_t *Count = Cursor[t].data();
    ScanRecords(X, DB, Cuts[t], Cuts[t + 1],
                [Count](uint32_t Prefix, uint32_t, unsigned) { ++Count[Prefix]; });
  });
  Start.resize(Buckets + 1);
  uint32_t Sum = 0;
  for (size_t b = 0; b < Buckets; ++b) {
    Start[b] = Sum;
    for (unsigned t = 0; t < Threads; ++t) {
      const uint32_t c = Cursor[t][b];
      Cursor[t][b] = Sum;
      Sum += c;
    }
  }
  Start[Buckets] = Sum;
  RunSplit(Threads, [&](unsigned t) {
    uint32_t *Next = Cursor[t].data();
    ScanRecords(X, DB, Cuts[t], Cuts[t + 1],
                [Next, Dest](uint32_t Prefix, uint32_t Offset, unsigned) {
                  Dest[Next[Prefix]++] = Offset;
                });
  });
}

// Moves n entries from Src up to Dst (Dst > Src, the ranges may overlap),
// highest first. Runs are a few dozen entries: inline block copies beat a
// library call each.
inline void MoveUp(uint32_t *Dst, const uint32_t *Src, size_t n) {
  // Each block is read before it is written, and later blocks are read below
  // what has been written, so an overlap never reads a moved entry.
  while (n >= 8) {
    n -= 8;
    uint32_t Block[8];
    memcpy(Block, Src + n, sizeof Block);
    memcpy(Dst + n, Block, sizeof Block);
  }
  while (n > 0) {
    --n;
    Dst[n] = Src[n];
  }
}

// Merges the sorted new offsets into the sorted old ones, in place, from
// the top: an old entry of bucket c moves up by AddedStart[c], the number of
// new entries in buckets below c, so the old entries between two buckets
// that gain entries move up together, in one block. New offsets are higher
// than old ones, so they follow the old entries of their bucket.
//
// Each thread merges one run of buckets. A run's entries only move up, so a
// run overwrites nothing of its own that it has still to read, but its top
// entries land on the bottom of the next run's old entries: those are set
// aside before any thread starts, and the next run reads them from there.
void MergeBuckets(PositionLayout &X, const uint32_t *Added,
                  const std::vector<uint32_t> &AddedStart, unsigned Threads) {
  uint32_t *S = X.Sorted.Data();
  const uint32_t *Start = X.BucketStart.data();
  const uint32_t *Shift = AddedStart.data();
  const std::vector<size_t> Cuts = SplitBuckets(X, Threads);
  // Run t's entries [Start[Cuts[t]], SetAsideEnd[t]) are read from
  // SetAside[t].
  std::vector<std::vector<uint32_t>> &SetAside = X.SetAside;
  if (SetAside.size() < Threads) SetAside.resize(Threads);
  std::vector<size_t> SetAsideEnd(Threads);
  for (unsigned t = 0; t < Threads; ++t) {
    const size_t Lo = Start[Cuts[t]], Hi = Start[Cuts[t + 1]];
    SetAsideEnd[t] = t == 0 ? Lo : std::min(Hi, Lo + Shift[Cuts[t]]);
    SetAside[t].assign(S + Lo, S + SetAsideEnd[t]);
  }
  RunSplit(Threads, [&](unsigned t) {
    const size_t FirstBucket = Cuts[t], EndBucket = Cuts[t + 1];
    const size_t RunLo = Start[FirstBucket], AsideEnd = SetAsideEnd[t];
    const uint32_t *Aside = SetAside[t].data();
    // Moves old entries [Lo, Hi) up by Up.
    auto Move = [&](size_t Lo, size_t Hi, size_t Up) {
      const size_t Mid = std::min(std::max(Lo, AsideEnd), Hi);
      MoveUp(S + Mid + Up, S + Mid, Hi - Mid);
      if (Mid > Lo)
        memcpy(S + Lo + Up, Aside + (Lo - RunLo), (Mid - Lo) * sizeof(uint32_t));
    };
    size_t OldHi = Start[EndBucket];  // old entries from here up are moved
    for (size_t b = EndBucket; b-- > FirstBucket;) {
      const uint32_t AddLo = Shift[b], AddHi = Shift[b + 1];
      if (AddHi == 0) break;  // nothing new here or below
      if (AddLo == AddHi) continue;
      const size_t Above = Start[b + 1];
      Move(Above, OldHi, AddHi);
      memcpy(S + Above + AddLo, Added + AddLo, (AddHi - AddLo) * sizeof(uint32_t));
      OldHi = Above;
    }
    if (Shift[FirstBucket] != 0) Move(RunLo, OldHi, Shift[FirstBucket]);
  });
  uint32_t *NewStart = X.BucketStart.data();
  for (size_t b = 0, n = X.BucketStart.size(); b < n; ++b) NewStart[b] += Shift[b];
}

// Orders the entries of each bucket (those with new entries when Touched is
// given) by their whole word, then offset.
void SortBuckets(PositionLayout &X, const std::vector<uint32_t> *Touched,
                 unsigned Threads) {
  const std::vector<size_t> Cuts = SplitBuckets(X, Threads);
  RunSplit(Threads, [&](unsigned t) {
    std::vector<std::pair<uint32_t, uint32_t>> Keys;
    for (size_t b = Cuts[t]; b < Cuts[t + 1]; ++b) {
      const size_t Lo = X.BucketStart[b], Hi = X.BucketStart[b + 1];
      if (Hi - Lo < 2) continue;
      if (Touched != nullptr && (*Touched)[b] == (*Touched)[b + 1]) continue;
      Keys.clear();
      for (size_t d = Lo; d < Hi; ++d) Keys.emplace_back(X.WordAt(X.Sorted[d]), X.Sorted[d]);
      std::sort(Keys.begin(), Keys.end());
      for (size_t d = Lo; d < Hi; ++d) X.Sorted[d] = Keys[d - Lo].second;
    }
  });
}

}  // namespace

std::vector<size_t> SplitBuckets(const PositionLayout &X, unsigned Threads) {
  const size_t Buckets = X.BucketStart.size() - 1;
  std::vector<size_t> Cuts(size_t(Threads) + 1, Buckets);
  Cuts[0] = 0;
  for (unsigned t = 1; t < Threads; ++t) {
    const size_t Cut = size_t(
        std::lower_bound(X.BucketStart.begin(), X.BucketStart.end(),
                         uint32_t(uint64_t(X.Count) * t / Threads)) -
        X.BucketStart.begin());
    Cuts[t] = std::max(Cuts[t - 1], std::min(Cut, Buckets));
  }
  return Cuts;
}

bool WordRange(unsigned L, unsigned &First, unsigned &End) {
  const unsigned k = g_WordLength, flank = g_WordFlank;
  if (!(k < L && flank < L && flank + k < L - flank)) return false;
  First = flank;
  End = L - flank - k;
  return true;
}

void AddRecordWeights(const PositionLayout &X, const SeqDB &DB, unsigned FirstRec,
                      unsigned LastRec, const std::vector<float> &Abs, float *Weight) {
  ScanRecords(X, DB, FirstRec, LastRec,
              [&Abs, Weight](uint32_t Prefix, uint32_t, unsigned Record) {
                Weight[Prefix] += Abs[Record];
              });
}

unsigned ChoosePrefixBits(unsigned K, size_t Positions) {
  unsigned Bits = kMinPrefixBits;
  while (Bits < kMaxPrefixBits && (size_t(1) << Bits) < 2 * Positions) ++Bits;
  return std::min(2 * K, Bits);
}

unsigned PositionLayout::RecordOf(uint32_t Offset) const {
  const size_t b = Offset >> kBlockShift;
  unsigned Lo = BlockRec[b];
  const unsigned Hi = b + 1 < BlockRec.size() ? BlockRec[b + 1]
                                              : unsigned(RecStart.size() - 2);
  // Usually the block's first record or the next: step before searching.
  for (unsigned Step = 0; Step < 4 && Lo < Hi; ++Step, ++Lo)
    if (RecStart[Lo + 1] > Offset) return Lo;
  return unsigned(std::upper_bound(RecStart.begin() + Lo, RecStart.begin() + Hi + 1,
                                   Offset) -
                  RecStart.begin()) -
         1u;
}

uint32_t PositionLayout::WordAt(uint32_t Offset) const {
  const unsigned Record = RecordOf(Offset);
  const char *s = DB->GetSeq(Record) + PosOf(Offset, Record);
  uint32_t Word = 0;
  for (unsigned j = 0; j < K; ++j) Word = (Word << 2) | kWordCodes.Codes[(unsigned char)s[j]];
  return Word;
}

void PositionLayout::Group(uint32_t Word, size_t &First, size_t &Last) const {
  const size_t Prefix = Word >> LowBits;
  First = Last = 0;
  if (Prefix + 1 >= BucketStart.size()) return;
  First = BucketStart[Prefix];
  Last = BucketStart[Prefix + 1];
  if (LowBits == 0) return;
  const uint32_t *Begin = Sorted.Data() + First, *End = Sorted.Data() + Last;
  const uint32_t *Lo = std::partition_point(
      Begin, End, [&](uint32_t Off) { return WordAt(Off) < Word; });
  const uint32_t *Hi = std::partition_point(
      Lo, End, [&](uint32_t Off) { return WordAt(Off) == Word; });
  First = size_t(Lo - Sorted.Data());
  Last = size_t(Hi - Sorted.Data());
}

void ExtendLayout(PositionLayout &X, const SeqDB &DB, unsigned Reused,
                  unsigned PrefixBits, unsigned Threads,
                  size_t SortPositionsPerThread) {
  X.DB = &DB;
  X.K = g_WordLength;
  X.Flank = g_WordFlank;
  X.PrefixBits = PrefixBits;
  X.LowBits = 2 * X.K - PrefixBits;
  if (Reused == 0) X.Count = 0;
  SetRecordOffsets(X, DB, Reused);
  const unsigned m = DB.GetSeqCount();
  const size_t Total = X.RecStart.back();
  X.Sorted.Reserve(Total);
  if (Reused == 0) {
    CountingSort(X, DB, 0, m, X.Sorted.Data(), X.BucketStart,
                 SortThreads(Total, Threads, SortPositionsPerThread));
    X.Count = Total;
    if (X.LowBits > 0) SortBuckets(X, nullptr, Threads);
    return;
  }
  X.Added.ReserveUnkept(Total - X.Count);
  CountingSort(X, DB, Reused, m, X.Added.Data(), X.AddedStart,
               SortThreads(Total - X.Count, Threads, SortPositionsPerThread));
  MergeBuckets(X, X.Added.Data(), X.AddedStart, Threads);
  X.Count = Total;
  if (X.LowBits > 0) SortBuckets(X, &X.AddedStart, Threads);
}

}  // namespace sorted_index
