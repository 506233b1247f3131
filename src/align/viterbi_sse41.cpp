// The global aligner's dynamic programme on SSE4.1: 8 lanes of 16-bit
// doubled scores, row by row (see viterbi_simd_rows.h). Built with SSE4.1
// flags; AlignGlobal runs it only where the processor has them.
#include <smmintrin.h>

#include "align/viterbi_simd_rows.h"

namespace {

struct Sse41Ops {
  using Vec = __m128i;
  using Mask = __m128i;  // all ones in the lanes where a compare holds
  static constexpr unsigned Lanes = 8;

  Vec Floor, LastWordBytes, One, Two, Four, Eight;

  Sse41Ops() {
    Floor = _mm_set1_epi16(kSimdFloor);
    LastWordBytes = _mm_set1_epi16(0x0f0e);  // bytes 14, 15
    One = _mm_set1_epi16(1);
    Two = _mm_set1_epi16(2);
    Four = _mm_set1_epi16(4);
    Eight = _mm_set1_epi16(8);
  }

  Vec Load(const int16_t *p) const { return _mm_loadu_si128((const Vec *)p); }
  void Store(int16_t *p, Vec v) const { _mm_storeu_si128((Vec *)p, v); }
  Vec Splat(int16_t x) const { return _mm_set1_epi16(x); }
  Vec AddSat(Vec a, Vec b) const { return _mm_adds_epi16(a, b); }
  Vec SubSat(Vec a, Vec b) const { return _mm_subs_epi16(a, b); }
  Vec Max(Vec a, Vec b) const { return _mm_max_epi16(a, b); }
  Mask Greater(Vec a, Vec b) const { return _mm_cmpgt_epi16(a, b); }
  Mask GreaterEq(Vec a, Vec b) const {
    return _mm_cmpeq_epi16(_mm_max_epi16(a, b), a);
  }

  // Log-step prefix maximum; lanes shifted in from below hold the floor.
  Vec PrefixMax(Vec X) const {
    X = Max(X, _mm_alignr_epi8(X, Floor, 14));  // up 1 lane
    X = Max(X, _mm_alignr_epi8(X, Floor, 12));  // up 2
    X = Max(X, _mm_alignr_epi8(X, Floor, 8));   // up 4
    return X;
  }
  Vec SplatLast(Vec X) const { return _mm_shuffle_epi8(X, LastWordBytes); }

  void StoreWords(uint8_t *Dst, unsigned Count, Vec Words) const {
    Vec Bytes = _mm_packus_epi16(Words, Words);
    if (Count == Lanes) {
      _mm_storel_epi64((Vec *)Dst, Bytes);
      return;
    }
    alignas(16) uint8_t Buffer[16];
    _mm_store_si128((Vec *)Buffer, Bytes);
    for (unsigned k = 0; k < Count; ++k) Dst[k] = Buffer[k];
  }
  void StoreBits(uint8_t *Dst, unsigned Count, Mask FromD, Mask FromI,
                 Mask DOpen, Mask IOpen) const {
    Vec Words = _mm_blendv_epi8(_mm_and_si128(FromD, One), Two, FromI);
    Words = _mm_or_si128(Words, _mm_and_si128(DOpen, Four));
    Words = _mm_or_si128(Words, _mm_and_si128(IOpen, Eight));
    StoreWords(Dst, Count, Words);
  }
  void StoreOpenBits(uint8_t *Dst, unsigned Count, Mask IOpen) const {
    StoreWords(Dst, Count, _mm_and_si128(IOpen, Eight));
  }
};

}  // namespace

float ViterbiFastSse41(AlignWorkspace &WS, const char *A, unsigned LA,
                       const char *B, unsigned LB, const AlnParams &AP,
                       PathData &PD) {
  return viterbi_simd::AlignWith<Sse41Ops>(WS, A, LA, B, LB, AP, PD);
}
