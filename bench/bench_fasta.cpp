// Reading speed of the FASTA input path: SFasta alone (parse and clean in
// its buffer) and SeqDB::FromFasta (the same plus a copy of every record),
// on plain data and on the same data gzip-compressed.
// Data: a generated file of about 200 MB of 1,500-letter records in lines of
// 80, and its gzip form (level 6), written once to a temporary folder and
// removed at exit. MB/s counts the uncompressed bytes in both cases.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "seq/seqdb.h"
#include "seq/sfasta.h"
#include "util/options.h"
#include "util/progress.h"

namespace {

constexpr uint64_t kTargetBytes = 200ull * 1000 * 1000;
constexpr unsigned kRecordLetters = 1500;
constexpr unsigned kLineLetters = 80;

std::string g_Dir;
std::string g_Path;
std::string g_GzipPath;
uint64_t g_FileBytes = 0;
uint64_t g_GzipBytes = 0;

// Writes the benchmark input once: mixed-case nucleotide letters from a
// fixed linear congruential sequence, so every run reads the same bytes.
void MakeInput() {
  char dir_pattern[] = "/tmp/mivra-bench-XXXXXX";
  if (mkdtemp(dir_pattern) == nullptr) {
    perror("mkdtemp");
    exit(1);
  }
  g_Dir = dir_pattern;
  g_Path = g_Dir + "/bench.fa";
  FILE *f = fopen(g_Path.c_str(), "wb");
  if (f == nullptr) {
    perror(g_Path.c_str());
    exit(1);
  }
  static const char kLetters[] = "ACGTACGTacgtN";
  uint32_t state = 12345;
  std::string record;
  for (unsigned index = 0; g_FileBytes < kTargetBytes; ++index) {
    record = ">sp" + std::to_string(index) + "/ab=" +
             std::to_string(1 + index % 1000) + "/name=Otu" +
             std::to_string(index) + "\tdescription\n";
    for (unsigned i = 0; i < kRecordLetters; ++i) {
      state = state * 1664525u + 1013904223u;
      record += kLetters[(state >> 16) % 13];
      if ((i + 1) % kLineLetters == 0 || i + 1 == kRecordLetters)
        record += '\n';
    }
    fwrite(record.data(), 1, record.size(), f);
    g_FileBytes += record.size();
  }
  fclose(f);
}

// The gzip form is made only when a gzip benchmark runs: compressing takes
// longer than all the plain benchmarks together.
const std::string &GzipPath() {
  if (!g_GzipPath.empty()) return g_GzipPath;
  g_GzipPath = g_Dir + "/bench.fa.gz";
  FILE *in = fopen(g_Path.c_str(), "rb");
  gzFile out = gzopen(g_GzipPath.c_str(), "wb6");
  if (in == nullptr || out == nullptr) {
    perror(g_GzipPath.c_str());
    exit(1);
  }
  std::vector<char> block(1 << 20);
  size_t n;
  while ((n = fread(block.data(), 1, block.size(), in)) > 0)
    gzwrite(out, block.data(), unsigned(n));
  fclose(in);
  gzclose(out);
  FILE *g = fopen(g_GzipPath.c_str(), "rb");
  fseek(g, 0, SEEK_END);
  g_GzipBytes = uint64_t(ftell(g));
  fclose(g);
  return g_GzipPath;
}

void RemoveInput() {
  unlink(g_Path.c_str());
  if (!g_GzipPath.empty()) unlink(g_GzipPath.c_str());
  rmdir(g_Dir.c_str());
}

void ReadWithSFasta(benchmark::State &state, const std::string &path) {
  uint64_t letters = 0;
  for (auto _ : state) {
    SFasta reader;
    reader.Open(path, FastaReadOptions());
    while (const char *seq = reader.GetNextSeq()) {
      benchmark::DoNotOptimize(seq);
      letters += reader.m_SeqLength;
    }
  }
  state.SetBytesProcessed(int64_t(g_FileBytes) * state.iterations());
  state.counters["MB/s"] = benchmark::Counter(
      double(g_FileBytes) / 1e6 * state.iterations(),
      benchmark::Counter::kIsRate);
  state.counters["letters"] = double(letters / state.iterations());
}

void ReadWithSeqDB(benchmark::State &state, const std::string &path) {
  unsigned records = 0;
  for (auto _ : state) {
    SeqDB db;
    db.FromFasta(path, false, FastaReadOptions());
    records = db.GetSeqCount();
    benchmark::DoNotOptimize(records);
  }
  state.SetBytesProcessed(int64_t(g_FileBytes) * state.iterations());
  state.counters["MB/s"] = benchmark::Counter(
      double(g_FileBytes) / 1e6 * state.iterations(),
      benchmark::Counter::kIsRate);
  state.counters["records"] = records;
}

void BM_SFastaGetNextSeq(benchmark::State &state) {
  ReadWithSFasta(state, g_Path);
}
void BM_SeqDBFromFasta(benchmark::State &state) {
  ReadWithSeqDB(state, g_Path);
}
void BM_SFastaGetNextSeqGzip(benchmark::State &state) {
  ReadWithSFasta(state, GzipPath());
  state.counters["gzip bytes"] = double(g_GzipBytes);
}
void BM_SeqDBFromFastaGzip(benchmark::State &state) {
  ReadWithSeqDB(state, GzipPath());
}

BENCHMARK(BM_SFastaGetNextSeq)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SeqDBFromFasta)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SFastaGetNextSeqGzip)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_SeqDBFromFastaGzip)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // Progress lines would only add noise to the timings.
  ParseOptionsForTest({"mivra"});
  SetProgressQuiet(true);
  MakeInput();
  benchmark::AddCustomContext(
      "data", "generated FASTA, " + std::to_string(g_FileBytes) +
                  " bytes (and its gzip form, level 6), 1,500-letter "
                  "records, 80-letter lines, page-cached");
  benchmark::AddCustomContext(
      "implementation",
      "SFasta 16 MiB buffer filled from a ByteSource (tail moved to the "
      "front), in-place compaction; gzip through zlib inflate");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveInput();
  return 0;
}
