// The process's single pseudo-random generator (multiply-with-carry, lag 4).
// Every random decision of a run comes from here, in program order.
#pragma once

#include <cstdint>

uint32_t Random32();
void SeedRandom(uint32_t seed);

// Test seam: the current carry word of the generator state.
uint32_t GetRandomCarryForTest();
