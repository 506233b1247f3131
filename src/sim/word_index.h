// The word index of one iteration: every word of k letters of the community
// (away from the sequence ends), its occurrences newest first, its count and
// its weight (the summed abundance of the sequences holding it). Only words
// seen at least twice can be picked.
//
// Two implementations give identical answers and draws: the reference keeps
// 4^k direct-address arrays with one list record per occurrence; the fast
// one sorts the occurrences by word and picks by binary search on prefix
// sums. UseReferencePaths() chooses.
#pragma once

#include <vector>

class SeqDB;
struct WordIndexParams;

// One occurrence of a word.
struct WordInfo {
  unsigned SeqIndex;
  unsigned Pos;
  WordInfo *Next;  // list link of the reference index
};

// k and flank of the current index (set from its parameters when it is
// built).
extern unsigned g_WordLength;
extern unsigned g_WordFlank;
// 4^k in 32-bit arithmetic.
extern unsigned g_WordCount;

// 2-bit letter code: A/a 0, C/c 1, G/g 2, T/t/U/u 3, any other byte 0.
struct WordCodeTable {
  unsigned char Codes[256];
  constexpr WordCodeTable() : Codes() {
    for (unsigned c = 0; c < 256; ++c) {
      unsigned char Code = 0;
      if (c == 'C' || c == 'c') Code = 1;
      if (c == 'G' || c == 'g') Code = 2;
      if (c == 'T' || c == 't' || c == 'U' || c == 'u') Code = 3;
      Codes[c] = Code;
    }
  }
};
inline constexpr WordCodeTable kWordCodes{};

// Releases the previous index and builds one over InDB with the given word
// length and flank; the fast index may split the build over up to Threads
// threads (the result is the same for any count). Copies each record to
// OutDB and OutAbs as it goes.
void BuildWordIndex(const WordIndexParams &Words, unsigned Threads,
                    const SeqDB &InDB, const std::vector<float> &InAbs,
                    SeqDB &OutDB, std::vector<float> &OutAbs);

// Sums the weights of words seen at least twice in word order (dies when
// nothing can be picked) and leaves every other word with weight 0. When
// the single-precision running sum passes kMaxSingleWordTotal, words are
// picked on a double-precision wheel instead (see PickWeightedDouble), and
// the log says so with the total.
void SetPickableWeights();

// Past this running sum of word weights a float wheel can no longer tell
// neighbouring words apart well enough (a float has 24 bits, a draw 32).
constexpr float kMaxSingleWordTotal = 2147483648.0f;

// Whether the current index picks words in double precision.
bool WordWheelIsDouble();
// The log line of an index that picks words in double precision.
void LogDoubleWordWheel(double Total);

// A word by weight: one Random32() draw.
unsigned PickWord();

// Two occurrences of Word drawn by the abundance of their sequences: the
// roulette wheel of PickWeighted over the occurrences newest first (highest
// SeqIndex, then highest Pos), then again with the first one's weight set
// to 0; exactly two Random32() draws. False when the second draw lands on
// no weight: there is no second parent.
bool PickOccurrencePair(unsigned Word, const std::vector<float> &InAbs,
                        WordInfo &O1, WordInfo &O2);

// Roulette wheel over n weights; one Random32() draw on every call. Returns
// n - 1 (UINT_MAX for n = 0) when nothing qualified.
unsigned PickWeighted(const float *w, unsigned n);
unsigned PickWeighted(const std::vector<float> &w);

// t = (float(r) x total) x 2^-32 in single precision: where a draw r falls
// on a wheel of the given total.
float RouletteThreshold(unsigned r, float total);

// The word wheel past kMaxSingleWordTotal. The per-word weights stay the
// floats the index accumulates (each word's occurrences summed in single
// precision, in indexing order, as below the limit); only the total, the
// running sums and the threshold t = (double(r) x total) x 2^-32 are
// formed in double. Same qualifying rule (cum >= t and w[j] > 0), same
// n - 1 fallback, one Random32() draw.
unsigned PickWeightedDouble(const float *w, unsigned n);
double RouletteThresholdDouble(unsigned r, double total);

// The k letters of a word code, in a static 32-byte buffer.
const char *WordToText(unsigned word, unsigned k);

// The two implementations, for the dispatcher above and for tests that
// compare them.
namespace reference_index {
void Build(const SeqDB &InDB, const std::vector<float> &InAbs, SeqDB &OutDB,
           std::vector<float> &OutAbs);
void SetPickableWeights();
bool WordWheelIsDouble();
unsigned PickWord();
bool PickOccurrencePair(unsigned Word, const std::vector<float> &InAbs,
                        WordInfo &O1, WordInfo &O2);
// The occurrences of Word, newest first; returns their count.
unsigned GetOccurrences(unsigned Word, std::vector<WordInfo> &Out);
// Direct-address arrays of 4^k entries.
extern unsigned *g_WordCounts;
extern float *g_WordAbs;
extern WordInfo **g_WordInfos;
}  // namespace reference_index

namespace sorted_index {
// Buffers of the index built in one pass over the new records; up to
// Threads threads split that pass when the input is large. The order is the
// same for any thread count.
void SetBuildThreadsForTest(unsigned Threads);
void Build(const SeqDB &InDB, const std::vector<float> &InAbs, SeqDB &OutDB,
           std::vector<float> &OutAbs, unsigned Threads);
void SetPickableWeights();
bool WordWheelIsDouble();
unsigned PickWord();
bool PickOccurrencePair(unsigned Word, const std::vector<float> &InAbs,
                        WordInfo &O1, WordInfo &O2);
unsigned GetOccurrences(unsigned Word, std::vector<WordInfo> &Out);
}  // namespace sorted_index
