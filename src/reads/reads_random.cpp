#include "reads/reads_random.h"

namespace reads {

namespace {

// A fixed avalanche (every input bit reaches every output bit), so that
// neighbouring --randseed values give unrelated read seeds.
uint32_t Avalanche(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

}  // namespace

uint32_t DeriveSeed(uint32_t randseed, uint32_t salt) {
  return randseed ^ (Avalanche(randseed + salt) | 1u);
}

uint32_t DeriveReadSeed(uint32_t randseed) {
  return DeriveSeed(randseed, kReadSeedSalt);
}

}  // namespace reads
