#include "util/random.h"

#include <unistd.h>

#include <ctime>

namespace {

// Linear congruential step that spreads a seed over the state words.
constexpr uint32_t kSeedMul = 214013u;
constexpr uint32_t kSeedAdd = 2531011u;
constexpr int kSeedSkipSteps = 10;
// Outputs thrown away after seeding so that similar seeds diverge.
constexpr int kWarmUpDraws = 100;

RandomState g_Generator;

uint32_t NextSeedWord(uint32_t &s) {
  s = kSeedMul * s + kSeedAdd;
  return s;
}

// Until the run seeds it from --randseed, the generator starts from the
// clock and the process id, as any draw before that is not reproducible.
struct SelfSeed {
  SelfSeed() { SeedRandom(uint32_t(time(nullptr)) * uint32_t(getpid())); }
};
SelfSeed g_SelfSeed;

}  // namespace

uint32_t Random32() { return MwcNext(g_Generator); }

MwcState MwcSeeded(uint32_t seed) {
  uint32_t s = seed;
  for (int step = 0; step < kSeedSkipSteps; ++step) NextSeedWord(s);
  MwcState g;
  g.x1 = NextSeedWord(s);
  g.x2 = NextSeedWord(s);
  g.x3 = NextSeedWord(s);
  g.x4 = NextSeedWord(s);
  g.carry = NextSeedWord(s);
  for (int draw = 0; draw < kWarmUpDraws; ++draw) MwcNext(g);
  return g;
}

void SeedRandom(uint32_t seed) { g_Generator = MwcSeeded(seed); }

uint32_t GetRandomCarryForTest() { return g_Generator.carry; }

bool operator==(const RandomState &a, const RandomState &b) {
  return a.x1 == b.x1 && a.x2 == b.x2 && a.x3 == b.x3 && a.x4 == b.x4 &&
         a.carry == b.carry;
}

RandomState GetRandomState() { return g_Generator; }

void SetRandomState(const RandomState &state) { g_Generator = state; }

uint32_t AvalancheMix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}
