// The indexed positions of the sorted word index, grouped by word.
//
// Every indexed position of the community has a number, its offset: record
// 0's positions first, then record 1's, and so on, so 4 bytes name an
// occurrence and the offsets of a record never change when later records
// are appended. The offsets are kept sorted by word (within a word in
// indexing order, which is ascending offset order) in one array, with the
// start of each word prefix's bucket in a direct-address table. For words of
// up to kMaxPrefixBits / 2 letters the prefix is the whole word; longer
// words are ordered inside their bucket by the rest of the word, read back
// from the sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "util/log.h"

class SeqDB;

namespace sorted_index {

// An array of plain values that keeps its storage from one build to the next
// and grows in place (its pages are remapped, never copied, so growing never
// holds two copies).
template <class T>
class GrowBuffer {
 public:
  GrowBuffer() = default;
  // LargePages: for arrays that are filled from end to end. Each small page
  // costs a fault on first touch, a large one a fault per 2 MB; but an array
  // read and written here and there would take whole large pages for a few
  // entries.
  explicit GrowBuffer(bool LargePages) : m_LargePages(LargePages) {}
  GrowBuffer(const GrowBuffer &) = delete;
  GrowBuffer &operator=(const GrowBuffer &) = delete;
  ~GrowBuffer();
  // Room for n entries; the existing entries are kept.
  void Reserve(size_t n);
  // Room for n entries whose old values are not needed: a larger block is
  // taken fresh instead of copying the old one, whose pages may never have
  // been touched.
  void ReserveUnkept(size_t n);
  T *Data() { return m_Data; }
  const T *Data() const { return m_Data; }
  T &operator[](size_t i) { return m_Data[i]; }
  const T &operator[](size_t i) const { return m_Data[i]; }

 private:
  bool m_LargePages = false;
  T *m_Data = nullptr;
  size_t m_Bytes = 0;  // of the mapping
  size_t m_Capacity = 0;
};

struct PositionLayout {
  // The community the offsets were last resolved against; set by each build.
  const SeqDB *DB = nullptr;
  unsigned K = 0, Flank = 0;
  // Record i holds offsets RecStart[i] .. RecStart[i + 1] - 1.
  std::vector<uint32_t> RecStart;
  // The record holding offset b << kBlockShift, for each block b: bounds the
  // search in RecordOf to a record or two.
  std::vector<uint32_t> BlockRec;
  GrowBuffer<uint32_t> Sorted{true};
  size_t Count = 0;
  // Bucket of prefix p: Sorted[BucketStart[p] .. BucketStart[p + 1]).
  std::vector<uint32_t> BucketStart;
  unsigned PrefixBits = 0, LowBits = 0;
  // The offsets of the records new in a build, sorted apart before they are
  // merged in, with their bucket starts.
  GrowBuffer<uint32_t> Added{true};
  std::vector<uint32_t> AddedStart;
  // Each sorting thread's count table, one entry per bucket: kept from one
  // build to the next, since taking megabytes of fresh pages every
  // iteration costs more than clearing them.
  std::vector<std::vector<uint32_t>> Cursors;
  // Entries each merging thread reads from a copy (see MergeBuckets), kept
  // like the count tables.
  std::vector<std::vector<uint32_t>> SetAside;

  unsigned RecordOf(uint32_t Offset) const;
  // The word at Offset (read from DB).
  uint32_t WordAt(uint32_t Offset) const;
  unsigned PosOf(uint32_t Offset, unsigned Record) const {
    return Offset - RecStart[Record] + Flank;
  }
  // The sorted entries of Word: [First, Last).
  void Group(uint32_t Word, size_t &First, size_t &Last) const;
};

// Prefix bits of the bucket table for words of k letters over about n
// positions: the whole word when that table stays small.
unsigned ChoosePrefixBits(unsigned K, size_t Positions);

// Extends X over the records Reused .. end of DB (all of them when Reused
// is 0, which starts afresh), with up to Threads threads: all of them for
// the passes over every entry, one per SortPositionsPerThread positions
// for sorting the new ones.
void ExtendLayout(PositionLayout &X, const SeqDB &DB, unsigned Reused,
                  unsigned PrefixBits, unsigned Threads,
                  size_t SortPositionsPerThread);

// Adds Abs[i] to Weight[prefix] for every position of records [FirstRec,
// LastRec), in indexing order: each prefix's sum is formed in the order its
// group lists the positions.
void AddRecordWeights(const PositionLayout &X, const SeqDB &DB, unsigned FirstRec,
                      unsigned LastRec, const std::vector<float> &Abs, float *Weight);

// Bucket cuts that give each of Threads parts about as many entries:
// part t covers buckets [Cuts[t], Cuts[t + 1]), every cut within
// [0, bucket count] and never below the one before.
std::vector<size_t> SplitBuckets(const PositionLayout &X, unsigned Threads);

// Positions p = flank .. L - flank - k - 1 hold a word (none when the
// record is too short).
bool WordRange(unsigned L, unsigned &First, unsigned &End);

// Runs Work(t) for t = 0 .. Threads - 1, on Threads - 1 extra threads and
// this one.
template <class F>
void RunSplit(unsigned Threads, F Work);

template <class T>
GrowBuffer<T>::~GrowBuffer() {
  if (m_Data != nullptr) munmap(m_Data, m_Bytes);
}

template <class T>
void GrowBuffer<T>::Reserve(size_t n) {
  if (n <= m_Capacity) return;
  // Room for several more iterations of chimeras before the next move. The
  // block is mapped pages of its own: growing remaps them instead of
  // copying, and the room past n is address space only until it is written.
  const size_t Page = size_t(sysconf(_SC_PAGESIZE));
  const size_t Bytes = ((n + n / 2 + 1024) * sizeof(T) + Page - 1) / Page * Page;
  void *Larger = m_Data == nullptr
                     ? mmap(nullptr, Bytes, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                     : mremap(m_Data, m_Bytes, Bytes, MREMAP_MAYMOVE);
  if (Larger == MAP_FAILED)
    Die("Out of memory for a word index of %.0f positions", double(n));
  if (m_LargePages) madvise(Larger, Bytes, MADV_HUGEPAGE);
  m_Data = static_cast<T *>(Larger);
  m_Bytes = Bytes;
  m_Capacity = Bytes / sizeof(T);
}

template <class T>
void GrowBuffer<T>::ReserveUnkept(size_t n) {
  if (n <= m_Capacity) return;
  if (m_Data != nullptr) munmap(m_Data, m_Bytes);
  m_Data = nullptr;
  m_Bytes = 0;
  m_Capacity = 0;
  Reserve(n);
}

template <class F>
void RunSplit(unsigned Threads, F Work) {
  std::vector<std::thread> Extra;
  for (unsigned t = 1; t < Threads; ++t) Extra.emplace_back(Work, t);
  Work(0u);
  for (std::thread &T : Extra) T.join();
}

}  // namespace sorted_index
