// The process's single pseudo-random generator (multiply-with-carry, lag 4).
// Every random decision of a run comes from here, in program order.
#pragma once

#include <cstdint>

uint32_t Random32();
// A fixed 32-bit finaliser (every input bit reaches every output bit; 0
// maps to 0): seeds derived from --randseed with it are unrelated for
// neighbouring values. Draws nothing.
uint32_t AvalancheMix(uint32_t h);
void SeedRandom(uint32_t seed);

// The whole generator state: the four lagged outputs and the carry. Saving
// and restoring it replays the same draws, so a caller can look ahead or
// count how many outputs a step consumed.
struct RandomState {
  uint32_t x1 = 0;  // most recent output
  uint32_t x2 = 0;
  uint32_t x3 = 0;
  uint32_t x4 = 0;  // oldest output kept
  uint32_t carry = 0;
};
bool operator==(const RandomState &a, const RandomState &b);
inline bool operator!=(const RandomState &a, const RandomState &b) {
  return !(a == b);
}

RandomState GetRandomState();
void SetRandomState(const RandomState &state);

// Test seam: the current carry word of the generator state.
uint32_t GetRandomCarryForTest();

// The same recurrence as a value, for generators that must leave the
// process's draw order alone (reads drawn after the run have their own).
// MwcSeeded(s) followed by MwcNext gives exactly what SeedRandom(s)
// followed by Random32 gives.
using MwcState = RandomState;

// Inline: the read sampler draws millions of values.
inline uint32_t MwcNext(MwcState &g) {
  // Multipliers of the lag-4 recurrence, oldest word first.
  constexpr uint64_t kMulX4 = 2111111111u;
  constexpr uint64_t kMulX3 = 1492u;
  constexpr uint64_t kMulX2 = 1776u;
  constexpr uint64_t kMulX1 = 5115u;
  uint64_t sum =
      kMulX4 * g.x4 + kMulX3 * g.x3 + kMulX2 * g.x2 + kMulX1 * g.x1 + g.carry;
  g.x4 = g.x3;
  g.x3 = g.x2;
  g.x2 = g.x1;
  g.x1 = uint32_t(sum);
  g.carry = uint32_t(sum >> 32);
  return g.x1;
}

MwcState MwcSeeded(uint32_t seed);
