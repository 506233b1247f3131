// The generator of the sequencing reads drawn from a finished community.
// It is a value of its own, so that drawing reads never moves the process
// generator: the simulation's files stay the same with and without reads.
#pragma once

#include <cstdint>

#include "util/random.h"

namespace reads {

// Seed of the read generator for a run seeded with `randseed`:
//   h = randseed + 0x52454144 ("READ")           (mod 2^32)
//   h ^= h >> 16; h *= 0x85EBCA6B; h ^= h >> 13; h *= 0xC2B2AE35; h ^= h >> 16
//   read seed = randseed XOR (h OR 1)
// The OR 1 flips the lowest bit, so the read seed never equals randseed and
// the reads never replay the simulation's own stream (seeding is one-to-one
// in the seed).
uint32_t DeriveReadSeed(uint32_t randseed);

// The same derivation with another salt, for generators of their own beside
// the read counts (DeriveReadSeed is DeriveSeed with kReadSeedSalt): the
// sequencer's errors and the PCR errors each have one, so that asking for
// one of them never moves the draws of the others.
uint32_t DeriveSeed(uint32_t randseed, uint32_t salt);

constexpr uint32_t kReadSeedSalt = 0x52454144u;       // "READ"
constexpr uint32_t kSequencerSeedSalt = 0x53455152u;  // "SEQR"
constexpr uint32_t kPcrSeedSalt = 0x50435245u;        // "PCRE"

// The standard normal quantile of p, by bisection on its distribution
// function: slow, so the read writers call it only to fill their tables of
// quantiles at start-up, never per base.
double NormalQuantile(double p);

// The process generator's recurrence and seeding, on private state.
class ReadRandom {
 public:
  explicit ReadRandom(uint32_t seed) : m_State(MwcSeeded(seed)) {}

  uint32_t Next32() { return MwcNext(m_State); }

  // Uniform in [0, 1) on the grid of 2^-53: the top 27 bits of one draw are
  // the high bits and the top 26 bits of the next draw the low bits, so
  // every double k * 2^-53 (0 <= k < 2^53) is equally likely.
  double NextDouble() {
    const uint64_t high = Next32() >> 5;
    const uint64_t low = Next32() >> 6;
    return double((high << 26) | low) * 0x1.0p-53;
  }

 private:
  MwcState m_State;
};

}  // namespace reads
