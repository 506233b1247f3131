#include "reads/reads_random.h"

namespace reads {

uint32_t DeriveSeed(uint32_t randseed, uint32_t salt) {
  return randseed ^ (AvalancheMix(randseed + salt) | 1u);
}

uint32_t DeriveReadSeed(uint32_t randseed) {
  return DeriveSeed(randseed, kReadSeedSalt);
}

}  // namespace reads
