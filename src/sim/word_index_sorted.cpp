// The fast word index: the occurrences of an iteration are listed in
// indexing order, then sorted by word with a stable radix sort, so each word
// is one contiguous group (oldest first). Counts, weights and the pick come
// from the groups; nothing is 4^k in size, and a pick is a binary search on
// prefix sums that are the very sums the reference's roulette wheel forms.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "seq/seqdb.h"
#include "sim/word_index.h"
#include "util/log.h"
#include "util/options.h"
#include "util/random.h"

static constexpr const char *kAssertModule = "mivra_main";

namespace sorted_index {
namespace {

constexpr float kMaxSubAbs = 2147483648.0f;
constexpr unsigned kRadixBits = 11;
constexpr unsigned kRadixBuckets = 1u << kRadixBits;

struct Index {
  // One entry per occurrence, sorted by word; within a word in indexing
  // order (SeqIndex, then Pos, ascending).
  std::vector<uint32_t> Words;
  std::vector<uint64_t> Occs;  // SeqIndex << 32 | Pos
  std::vector<float> OccAbs;   // abundance of the occurrence's sequence
  // Words seen at least twice, ascending, with their weights.
  std::vector<uint32_t> PickWords;
  std::vector<float> PickWeights;
  std::vector<float> PickCum;  // running sum of PickWeights in word order
  // A binary search is exact only on a non-decreasing wheel of finite,
  // positive weights; otherwise picks walk the wheel as the reference does.
  bool WalkWheel = false;
};

Index g_Index;

void RadixSortByWord(Index &X) {
  const size_t n = X.Words.size();
  std::vector<uint32_t> Words2(n);
  std::vector<uint64_t> Occs2(n);
  std::vector<float> Abs2(n);
  std::vector<size_t> Offsets(kRadixBuckets);
  for (unsigned Shift = 0; Shift < 2 * g_WordLength; Shift += kRadixBits) {
    std::fill(Offsets.begin(), Offsets.end(), 0);
    for (uint32_t w : X.Words) ++Offsets[(w >> Shift) & (kRadixBuckets - 1)];
    size_t Sum = 0;
    for (size_t &o : Offsets) {
      const size_t c = o;
      o = Sum;
      Sum += c;
    }
    for (size_t i = 0; i < n; ++i) {
      const size_t d = Offsets[(X.Words[i] >> Shift) & (kRadixBuckets - 1)]++;
      Words2[d] = X.Words[i];
      Occs2[d] = X.Occs[i];
      Abs2[d] = X.OccAbs[i];
    }
    X.Words.swap(Words2);
    X.Occs.swap(Occs2);
    X.OccAbs.swap(Abs2);
  }
}

void ListOccurrences(Index &X, unsigned SeqIndex, const char *s, unsigned L,
                     float a) {
  const unsigned k = g_WordLength, flank = opt_flank;
  if (!(k < L && flank < L && flank + k < L - flank)) return;
  const uint32_t Mask = g_WordCount - 1u;  // 4^k - 1; 0 for k = 0
  // Rolling code: after k letters it equals the word's full code.
  uint32_t Word = 0;
  for (unsigned j = 0; j + 1 < k; ++j)
    Word = (Word << 2) | kWordCodes.Codes[(unsigned char)s[flank + j]];
  for (unsigned p = flank; p + k < L - flank; ++p) {
    if (k > 0)
      Word = ((Word << 2) | kWordCodes.Codes[(unsigned char)s[p + k - 1]]) & Mask;
    X.Words.push_back(Word);
    X.Occs.push_back((uint64_t(SeqIndex) << 32) | p);
    X.OccAbs.push_back(a);
  }
}

}  // namespace

void Build(const SeqDB &InDB, const std::vector<float> &InAbs, SeqDB &OutDB,
           std::vector<float> &OutAbs) {
  Index &X = g_Index;
  X = Index();
  const unsigned InSeqCount = InDB.GetSeqCount();
  asserta(unsigned(InAbs.size()) == InSeqCount);
  for (unsigned i = 0; i < InSeqCount; ++i) {
    const char *s = InDB.GetSeq(i);
    const unsigned L = InDB.GetSeqLength(i);
    ListOccurrences(X, i, s, L, InAbs[i]);
    OutDB.AddSeq(InDB.GetLabel(i), s, L);
    OutAbs.push_back(InAbs[i]);
  }
  RadixSortByWord(X);
  const size_t n = X.Words.size();
  for (size_t Start = 0; Start < n;) {
    size_t End = Start;
    // Weights add in indexing order, as the reference adds them.
    float Weight = 0.0f;
    while (End < n && X.Words[End] == X.Words[Start]) Weight += X.OccAbs[End++];
    if (End - Start > 1) {
      X.PickWords.push_back(X.Words[Start]);
      X.PickWeights.push_back(Weight);
    }
    Start = End;
  }
  X.OccAbs = std::vector<float>();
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
  Out.clear();
  const auto Range = std::equal_range(X.Words.begin(), X.Words.end(), Word);
  // Newest first: the reverse of indexing order.
  for (auto it = Range.second; it != Range.first;) {
    --it;
    const uint64_t Occ = X.Occs[size_t(it - X.Words.begin())];
    Out.push_back(WordInfo{unsigned(Occ >> 32), unsigned(Occ & 0xffffffffu),
                           nullptr});
  }
  return unsigned(Out.size());
}

}  // namespace sorted_index
