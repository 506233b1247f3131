// The word index of one iteration: every word of k letters of the community
// (away from the sequence ends), its occurrences newest first, its count and
// its weight (the summed abundance of the sequences holding it).
#pragma once

#include <vector>

class SeqDB;

// One occurrence of a word.
struct WordInfo {
  unsigned SeqIndex;
  unsigned Pos;
  WordInfo *Next;
};

extern unsigned g_WordLength;
extern unsigned g_WordCount;      // 4^k
extern unsigned *g_WordCounts;    // occurrences of each word
extern float *g_WordAbs;          // weight of each word
extern WordInfo **g_WordInfos;    // occurrence lists, newest first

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

// Releases the previous index and builds the index over InDB with the
// current --k and --flank. Copies each record to OutDB and OutAbs as it goes.
void BuildWordIndex(const SeqDB &InDB, const std::vector<float> &InAbs,
                    SeqDB &OutDB, std::vector<float> &OutAbs);

// Sums the weights of words seen at least twice (dies with "SubAbs too big"
// past 2^31) and zeroes every other word's weight.
void SetPickableWeights();

// Roulette wheel over n weights; one Random32() draw on every call. Returns
// n - 1 (UINT_MAX for n = 0) when nothing qualified.
unsigned PickWeighted(const float *w, unsigned n);
unsigned PickWeighted(const std::vector<float> &w);

// The k letters of a word code, in a static 32-byte buffer.
const char *WordToText(unsigned word, unsigned k);
