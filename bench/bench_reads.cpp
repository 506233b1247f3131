// Speed of drawing reads from a community: SampleReads (one multinomial
// draw by conditional binomials) of 10,000,000 reads over 3,000 records,
// and Dereplicate + WriteDerepFasta of the counts over records of 1,500
// letters. Data: generated weights from our own generator (seed 1), in two
// shapes:
//   even       - every weight in [1, 2): ~3,300 reads per record, the
//                rejection sampler for almost every record;
//   community  - 300 species with weights 1000 / (i + 1) and 2,700
//                chimeras with weights below 0.05: most chimera records get
//                means under 10, the inversion sampler.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "reads/reads_derep.h"
#include "reads/reads_random.h"
#include "reads/reads_sample.h"

using namespace reads;

namespace {

constexpr size_t kRecords = 3000;
constexpr uint64_t kDepth = 10000000;
constexpr size_t kCommunitySpecies = 300;
constexpr unsigned kLetters = 1500;

std::vector<double> EvenWeights() {
  ReadRandom random(1);
  std::vector<double> weights(kRecords);
  for (double &w : weights) w = 1.0 + random.NextDouble();
  return weights;
}

std::vector<double> CommunityWeights() {
  ReadRandom random(1);
  std::vector<double> weights(kRecords);
  for (size_t i = 0; i < kRecords; ++i)
    weights[i] = i < kCommunitySpecies ? 1000.0 / double(i + 1)
                                       : 0.05 * random.NextDouble();
  return weights;
}

void RunSample(benchmark::State &state, const std::vector<double> &weights) {
  ReadRandom random(DeriveReadSeed(0));
  for (auto _ : state) {
    std::vector<uint64_t> reads = SampleReads(weights, kDepth, random);
    benchmark::DoNotOptimize(reads.data());
  }
  state.counters["reads/s"] = benchmark::Counter(
      double(kDepth) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SampleReadsEven(benchmark::State &state) { RunSample(state, EvenWeights()); }
void BM_SampleReadsCommunity(benchmark::State &state) {
  RunSample(state, CommunityWeights());
}

// Half the records are case variants of the other half, so that merging
// does real work.
void BM_DereplicateAndWrite(benchmark::State &state) {
  ReadRandom random(2);
  std::vector<std::string> labels(kRecords), sequences(kRecords);
  for (size_t i = 0; i < kRecords; ++i) {
    labels[i] = "sp" + std::to_string(i) + "/ab=1/name=Otu" + std::to_string(i);
    if (i % 2 == 1) {
      sequences[i] = sequences[i - 1];
      for (char &c : sequences[i]) c = char(c | 0x20);
      continue;
    }
    for (unsigned k = 0; k < kLetters; ++k) sequences[i] += "ACGT"[random.Next32() >> 30];
  }
  ReadRandom read_random(DeriveReadSeed(0));
  const std::vector<uint64_t> reads = SampleReads(CommunityWeights(), kDepth, read_random);
  std::vector<RecordReads> input;
  for (size_t i = 0; i < kRecords; ++i) input.push_back({labels[i], sequences[i], reads[i]});
  FILE *sink = fopen("/dev/null", "wb");
  for (auto _ : state) {
    const Dereplication derep = Dereplicate(input);
    WriteDerepFasta(sink, derep.records);
    benchmark::DoNotOptimize(derep.records.data());
  }
  fclose(sink);
}

BENCHMARK(BM_SampleReadsEven)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleReadsCommunity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DereplicateAndWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::AddCustomContext(
      "data", "3,000 records, 10,000,000 reads; generated weights (seed 1)");
  benchmark::AddCustomContext(
      "implementation",
      "conditional binomials: inversion below mean 10, BTRD rejection above");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
