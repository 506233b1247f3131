// The global aligner's dynamic programme on AVX-512BW: 32 lanes of 16-bit
// doubled scores, row by row (see viterbi_simd_rows.h). Built with
// AVX-512 flags; AlignGlobal runs it only where the processor has them.
#include <immintrin.h>

#include "align/viterbi_simd_rows.h"

namespace {

struct Avx512Ops {
  using Vec = __m512i;
  using Mask = __mmask32;
  static constexpr unsigned Lanes = 32;

  Vec Floor, UpOneIndex, LastIndex;
  __m256i One, Two, Four, Eight;

  Avx512Ops() {
    // Lane k takes lane k - 1, lane 0 itself: a prefix maximum may take the
    // maximum with any lane below or at its own, and this needs no mask.
    int16_t UpOne[Lanes];
    for (unsigned k = 0; k < Lanes; ++k) UpOne[k] = int16_t(k == 0 ? 0 : k - 1);
    UpOneIndex = _mm512_loadu_si512(UpOne);
    Floor = _mm512_set1_epi16(kSimdFloor);
    LastIndex = _mm512_set1_epi16(Lanes - 1);
    One = _mm256_set1_epi8(1);
    Two = _mm256_set1_epi8(2);
    Four = _mm256_set1_epi8(4);
    Eight = _mm256_set1_epi8(8);
  }

  Vec Load(const int16_t *p) const { return _mm512_loadu_si512(p); }
  void Store(int16_t *p, Vec v) const { _mm512_storeu_si512(p, v); }
  Vec Splat(int16_t x) const { return _mm512_set1_epi16(x); }
  Vec AddSat(Vec a, Vec b) const { return _mm512_adds_epi16(a, b); }
  Vec SubSat(Vec a, Vec b) const { return _mm512_subs_epi16(a, b); }
  Vec Max(Vec a, Vec b) const { return _mm512_max_epi16(a, b); }
  Mask Greater(Vec a, Vec b) const { return _mm512_cmpgt_epi16_mask(a, b); }
  Mask GreaterEq(Vec a, Vec b) const { return _mm512_cmpge_epi16_mask(a, b); }

  // X moved up by Dwords 32-bit elements (2 x Dwords lanes), the floor
  // below. (The zero-masking form with a full mask is the plain
  // instruction; it avoids a false uninitialised warning of g++ 12.)
  template <int Dwords>
  Vec UpDwords(Vec X) const {
    return _mm512_maskz_alignr_epi32(__mmask16(0xffff), X, Floor, 16 - Dwords);
  }
  // Log-step prefix maximum.
  Vec PrefixMax(Vec X) const {
    X = Max(X, _mm512_permutexvar_epi16(UpOneIndex, X));  // up 1 lane
    X = Max(X, UpDwords<1>(X));  // up 2 lanes
    X = Max(X, UpDwords<2>(X));  // up 4
    X = Max(X, UpDwords<4>(X));  // up 8
    X = Max(X, UpDwords<8>(X));  // up 16
    return X;
  }
  Vec SplatLast(Vec X) const { return _mm512_permutexvar_epi16(LastIndex, X); }

  void StoreBytes(uint8_t *Dst, unsigned Count, __m256i Bytes) const {
    if (Count == Lanes)
      _mm256_storeu_si256((__m256i *)Dst, Bytes);
    else
      _mm256_mask_storeu_epi8(Dst, (Mask(1) << Count) - 1, Bytes);
  }
  void StoreBits(uint8_t *Dst, unsigned Count, Mask FromD, Mask FromI,
                 Mask DOpen, Mask IOpen) const {
    __m256i Bytes = _mm256_maskz_mov_epi8(FromD, One);
    Bytes = _mm256_mask_mov_epi8(Bytes, FromI, Two);
    Bytes = _mm256_mask_add_epi8(Bytes, DOpen, Bytes, Four);
    Bytes = _mm256_mask_add_epi8(Bytes, IOpen, Bytes, Eight);
    StoreBytes(Dst, Count, Bytes);
  }
  void StoreOpenBits(uint8_t *Dst, unsigned Count, Mask IOpen) const {
    StoreBytes(Dst, Count, _mm256_maskz_mov_epi8(IOpen, Eight));
  }
};

}  // namespace

float ViterbiFastAvx512(AlignWorkspace &WS, const char *A, unsigned LA,
                        const char *B, unsigned LB, const AlnParams &AP,
                        PathData &PD) {
  return viterbi_simd::AlignWith<Avx512Ops>(WS, A, LA, B, LB, AP, PD);
}
