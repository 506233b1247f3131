// The global aligner's dynamic programme on AVX2: 16 lanes of 16-bit
// doubled scores, row by row (see viterbi_simd_rows.h). Built with AVX2
// flags; AlignGlobal runs it only where the processor has them.
#include <immintrin.h>

#include "align/viterbi_simd_rows.h"

namespace {

// Lane operations for viterbi_simd::AlignWith on 16 signed 16-bit lanes of a 256-bit register.
struct Avx2Ops {
  using Vec = __m256i;
  using Mask = __m256i;  // all ones in the lanes where a compare holds
  static constexpr unsigned Lanes = 16;

  Vec Floor, LastWordBytes, One, Two, Four, Eight;

  Avx2Ops() {
    Floor = _mm256_set1_epi16(kSimdFloor);
    // Each word holds bytes 14 and 15, so a byte shuffle by it copies the last word of each
    // 128-bit half into every word of that half.
    LastWordBytes = _mm256_set1_epi16(0x0f0e);  // bytes 14, 15 of a lane
    One = _mm256_set1_epi16(1);
    Two = _mm256_set1_epi16(2);
    Four = _mm256_set1_epi16(4);
    Eight = _mm256_set1_epi16(8);
  }

  Vec Load(const int16_t *p) const {
    return _mm256_loadu_si256((const __m256i *)p);
  }
  void Store(int16_t *p, Vec v) const { _mm256_storeu_si256((__m256i *)p, v); }
  Vec Splat(int16_t x) const { return _mm256_set1_epi16(x); }
  Vec AddSat(Vec a, Vec b) const { return _mm256_adds_epi16(a, b); }
  Vec SubSat(Vec a, Vec b) const { return _mm256_subs_epi16(a, b); }
  Vec Max(Vec a, Vec b) const { return _mm256_max_epi16(a, b); }
  Mask Greater(Vec a, Vec b) const { return _mm256_cmpgt_epi16(a, b); }
  // AVX2 has no 16-bit greater-or-equal compare; a >= b exactly when max(a, b) equals a.
  Mask GreaterEq(Vec a, Vec b) const {
    return _mm256_cmpeq_epi16(_mm256_max_epi16(a, b), a);
  }

  // X moved up by Shift lanes (1, 2, 4 or 8), the floor below.
  template <int Shift>
  Vec Up(Vec X) const {
    // This is X moved up 8 lanes, with the floor below and X's low half on top; alignr then joins
    // each half with the one below it, so with Shift 2 lane 9 takes lane 7 across the 128-bit
    // boundary.
    Vec LowHalfUp = _mm256_permute2x128_si256(X, Floor, 0x02);
    if constexpr (Shift == 8)
      return LowHalfUp;
    else
      return _mm256_alignr_epi8(X, LowHalfUp, 16 - 2 * Shift);
  }
  // Each step doubles the span a lane covers, so lane k ends with the maximum of lanes 0 to k.
  Vec PrefixMax(Vec X) const {
    X = Max(X, Up<1>(X));
    X = Max(X, Up<2>(X));
    X = Max(X, Up<4>(X));
    X = Max(X, Up<8>(X));
    return X;
  }
  Vec SplatLast(Vec X) const {
    // All four 64-bit elements become element 3, which puts lane 15 last in both halves.
    return _mm256_shuffle_epi8(_mm256_permute4x64_epi64(X, 0xff),
                               LastWordBytes);
  }

  void StoreWords(uint8_t *Dst, unsigned Count, Vec Words) const {
    // Values 0 to 15 survive unsigned saturating packing; the permute then puts lanes 0 to 15 in
    // order in the low 16 bytes.
    Vec Packed = _mm256_packus_epi16(Words, Words);
    __m128i Bytes =
        _mm256_castsi256_si128(_mm256_permute4x64_epi64(Packed, 0x08));
    if (Count == Lanes) {
      _mm_storeu_si128((__m128i *)Dst, Bytes);
      return;
    }
    // A short count goes through this buffer, so nothing past Dst + Count is written.
    alignas(16) uint8_t Buffer[Lanes];
    _mm_store_si128((__m128i *)Buffer, Bytes);
    for (unsigned k = 0; k < Count; ++k) Dst[k] = Buffer[k];
  }
  void StoreBits(uint8_t *Dst, unsigned Count, Mask FromD, Mask FromI,
                 Mask DOpen, Mask IOpen) const {
    // A lane gets 2 where FromI holds, even when FromD also holds, else 1 for FromD, else 0; DOpen
    // then adds 4 and IOpen adds 8.
    Vec Words = _mm256_blendv_epi8(_mm256_and_si256(FromD, One), Two, FromI);
    Words = _mm256_or_si256(Words, _mm256_and_si256(DOpen, Four));
    Words = _mm256_or_si256(Words, _mm256_and_si256(IOpen, Eight));
    StoreWords(Dst, Count, Words);
  }
  void StoreOpenBits(uint8_t *Dst, unsigned Count, Mask IOpen) const {
    StoreWords(Dst, Count, _mm256_and_si256(IOpen, Eight));
  }
};

}  // namespace

float ViterbiFastAvx2(AlignWorkspace &WS, const char *A, unsigned LA,
                      const char *B, unsigned LB, const AlnParams &AP,
                      PathData &PD) {
  return viterbi_simd::AlignWith<Avx2Ops>(WS, A, LA, B, LB, AP, PD);
}
