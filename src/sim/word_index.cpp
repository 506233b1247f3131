/*
 * Provides the word index entry points, each forwarding to reference_index or sorted_index as
 * UseReferencePaths() decides. It also provides the float and double roulette wheels that pick by
 * weight. BuildWordIndex sets the k, flank and 4^k globals before either implementation builds, so
 * later picks see the current index's parameters. WordToText turns a word code back into letters.
 */
#include "sim/word_index.h"

#include "sim/sim_params.h"
#include "util/log.h"
#include "util/random.h"
#include "util/reference_mode.h"

// BuildWordIndex sets these globals again on every build.
unsigned g_WordLength = 0;
unsigned g_WordFlank = 0;
unsigned g_WordCount = 0;

namespace {

// 2^-32 as a float (exact): scales a 32-bit draw into [0, 1].
constexpr float kTwoToMinus32 = 2.3283064e-10f;
constexpr double kTwoToMinus32Double = 1.0 / 4294967296.0;

}  // namespace

void BuildWordIndex(const WordIndexParams &Words, unsigned Threads,
                    const SeqDB &InDB, const std::vector<float> &InAbs,
                    SeqDB &OutDB, std::vector<float> &OutAbs) {
  g_WordLength = Words.WordLength;
  g_WordFlank = Words.Flank;
  g_WordCount = 1;
  // 4^k by repeated multiplication in unsigned arithmetic: k 3 gives 64, and k 15 gives
  // 1073741824.
  for (unsigned i = 0; i < g_WordLength; ++i) g_WordCount *= 4u;
  // Only the sorted index is given the thread count.
  if (UseReferencePaths())
    reference_index::Build(InDB, InAbs, OutDB, OutAbs);
  else
    sorted_index::Build(InDB, InAbs, OutDB, OutAbs, Threads);
}

void SetPickableWeights() {
  if (UseReferencePaths())
    reference_index::SetPickableWeights();
  else
    sorted_index::SetPickableWeights();
}

bool WordWheelIsDouble() {
  return UseReferencePaths() ? reference_index::WordWheelIsDouble()
                             : sorted_index::WordWheelIsDouble();
}

void LogDoubleWordWheel(double Total) {
  Log("Word weights total %.6g, past 2^31: picking words in double precision\n",
      Total);
}

unsigned PickWord() {
  return UseReferencePaths() ? reference_index::PickWord()
                             : sorted_index::PickWord();
}

bool PickOccurrencePair(unsigned Word, const std::vector<float> &InAbs,
                        WordInfo &O1, WordInfo &O2) {
  return UseReferencePaths()
             ? reference_index::PickOccurrencePair(Word, InAbs, O1, O2)
             : sorted_index::PickOccurrencePair(Word, InAbs, O1, O2);
}

float RouletteThreshold(unsigned r, float total) {
  // For example, r = 2^31 with total 10 gives t = 5, half way round the wheel.
  return (float(r) * total) * kTwoToMinus32;
}

unsigned PickWeighted(const float *w, unsigned n) {
  float total = 0.0f;
  for (unsigned j = 0; j < n; ++j) total += w[j];
  const float t = RouletteThreshold(Random32(), total);
  float cum = 0.0f;
  for (unsigned j = 0; j < n; ++j) {
    cum += w[j];
    // A zero weight is never chosen even when cum already reaches t. With weights {0, 3, 1} and r
    // = 0, t is 0 and j = 1 is returned.
    if (cum >= t && w[j] > 0.0f) return j;
  }
  // This fallback is reached when every weight is 0, or when float rounding leaves cum below t.
  return n - 1u;
}

double RouletteThresholdDouble(unsigned r, double total) {
  return (double(r) * total) * kTwoToMinus32Double;
}

unsigned PickWeightedDouble(const float *w, unsigned n) {
  double total = 0.0;
  // The total and the running sum are formed in double, while each weight stays the float it was.
  for (unsigned j = 0; j < n; ++j) total += double(w[j]);
  const double t = RouletteThresholdDouble(Random32(), total);
  double cum = 0.0;
  for (unsigned j = 0; j < n; ++j) {
    cum += double(w[j]);
    if (cum >= t && w[j] > 0.0f) return j;
  }
  return n - 1u;
}

unsigned PickWeighted(const std::vector<float> &w) {
  return PickWeighted(w.data(), unsigned(w.size()));
}

const char *WordToText(unsigned word, unsigned k) {
  // The result lives in a static buffer, so each call overwrites the previous text.
  static char Text[32];
  // k is capped at 31 so the terminator still fits in the 32 bytes.
  if (k > 31) k = 31;
  for (unsigned i = 0; i < k; ++i) {
    // Letters are filled from the last one, taking the low 2 bits each time: word 6 with k 2 gives
    // "CG".
    Text[k - 1 - i] = "ACGT"[word % 4u];
    word /= 4u;
  }
  Text[k] = 0;
  return Text;
}
