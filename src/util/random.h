// The process's single pseudo-random generator (multiply-with-carry, lag 4).
// Every random decision of a run comes from here, in program order.
#pragma once

#include <cstdint>

uint32_t Random32();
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
