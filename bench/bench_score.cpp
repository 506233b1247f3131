// Speed of --score on a large simulation: the truth table of 100,000 rows
// (30,000 species and 70,000 chimeras of 1,500 letters, about 160 MB) read
// and scored against (a) a vsearch --uchimeout table of every record, matched
// by label, and (b) a FASTA of the kept
// records named only by their letters, as DADA2 writes them, matched by
// sequence. Each step runs as --score runs it: read the calls, read the
// truth, match, count, format.
// The files are generated once in a temporary folder and removed at exit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "score/calls.h"
#include "score/match.h"
#include "score/score_table.h"
#include "truth/truth_table.h"
#include "util/options.h"
#include "util/progress.h"

namespace {

constexpr unsigned kRows = 100000;
constexpr unsigned kSpecies = 30000;
constexpr unsigned kLetters = 1500;

std::string g_Dir, g_Truth, g_Table, g_Kept;

std::string Path(const char *name) { return g_Dir + "/" + name; }

// Letters from a fixed linear congruential sequence: every run reads the
// same bytes, and no two records are alike.
std::string Letters(uint32_t &state) {
  std::string letters(kLetters, 'A');
  for (char &c : letters) {
    state = state * 1664525u + 1013904223u;
    c = "ACGT"[state >> 30];
  }
  return letters;
}

truth::TruthRow MakeRow(unsigned index, uint32_t &state) {
  truth::TruthRow row;
  row.file = "output";
  row.index = index;
  const bool chimera = index >= kSpecies;
  const std::string name = "sp" + std::to_string(index % kSpecies);
  row.kind = chimera ? truth::TruthKind::kChimera : truth::TruthKind::kSpecies;
  row.abundance = "12.5";
  row.sequence = Letters(state);
  row.length = kLetters;
  row.top = name;
  if (chimera) {
    const std::string other = "sp" + std::to_string((index * 7) % kSpecies);
    row.iteration = index % 10;
    row.segments = 2 + index % 3;
    for (unsigned s = 1; s < row.segments; ++s)
      row.breakpoints.push_back(s * kLetters / row.segments);
    row.segs = name + ":0-699/" + other + ":700-1499";
    row.parents = {name, other};
    row.top_identity = 75.0 + (index % 250) / 10.0;
    row.parent_identity = {{name, row.top_identity}, {other, 70.0}};
    row.label = "ch" + std::to_string(index) + "/ab=12.5/" + row.segs;
  } else {
    row.segs = name + ":0-1499";
    row.parents = {name};
    row.parent_identity = {{name, 100.0}};
    row.label = name + "/ab=12.5/name=Otu" + std::to_string(index);
  }
  return row;
}

// The truth, a verdict table of every record (about a third of the
// chimeras missed, one species in 50 flagged) and the kept records as
// lower-case letters under names the truth does not know.
void MakeInput() {
  char pattern[] = "/tmp/mivra-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    perror("mkdtemp");
    exit(1);
  }
  g_Dir = pattern;
  g_Truth = Path("truth.tsv");
  g_Table = Path("calls.uchime");
  g_Kept = Path("kept.fa");
  std::vector<truth::TruthRow> rows;
  uint32_t state = 12345;
  for (unsigned i = 0; i < kRows; ++i) rows.push_back(MakeRow(i, state));
  truth::WriteTruthTable(g_Truth, rows);
  FILE *table = fopen(g_Table.c_str(), "wb");
  FILE *kept = fopen(g_Kept.c_str(), "wb");
  if (table == nullptr || kept == nullptr) {
    perror(g_Dir.c_str());
    exit(1);
  }
  for (const truth::TruthRow &row : rows) {
    const bool flagged = row.kind == truth::TruthKind::kChimera
                             ? row.index % 3 != 0
                             : row.index % 50 == 0;
    fprintf(table,
            "12.3\t%s;size=%u\tA\tB\tA\t99.0\t90.0\t80.0\t70.0\t90.0\t1\t0\t"
            "0\t1\t0\t0\t9.0\t%s\n",
            row.label.c_str(), 1 + row.index % 99, flagged ? "Y" : "N");
    if (flagged) continue;
    std::string lower = row.sequence;
    for (char &c : lower) c = char(c - 'A' + 'a');
    fprintf(kept, ">ASV%u\n%s\n", row.index, lower.c_str());
  }
  fclose(table);
  fclose(kept);
}

void RemoveInput() {
  for (const std::string &path : {g_Truth, g_Table, g_Kept})
    unlink(path.c_str());
  rmdir(g_Dir.c_str());
}

void BM_ReadTruthTable(benchmark::State &state) {
  for (auto _ : state) {
    const std::vector<truth::TruthRow> rows = truth::ReadTruthTable(g_Truth);
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows"] = kRows;
}

// The whole mode but for its output streams.
void Score(benchmark::State &state, const std::string &calls_path,
           score::FastaMeaning meaning) {
  size_t scored = 0;
  for (auto _ : state) {
    const score::CallsFile calls = score::ReadCalls(calls_path);
    // With its letters for either shape: records with the same letters are
    // scored as one sequence.
    const std::vector<truth::TruthRow> truth = truth::ReadTruthTable(g_Truth);
    const std::vector<score::ScoredRecord> records =
        score::MatchCalls(truth, calls, meaning, calls_path);
    const std::string tsv =
        score::FormatScoreTsv(score::TallyScores(truth, records));
    benchmark::DoNotOptimize(tsv.data());
    scored = records.size();
  }
  state.counters["scored"] = double(scored);
}

void BM_ScoreUchimeTableByLabel(benchmark::State &state) {
  Score(state, g_Table, score::FastaMeaning::kKept);
}

void BM_ScoreKeptFastaByLetters(benchmark::State &state) {
  Score(state, g_Kept, score::FastaMeaning::kKept);
}

BENCHMARK(BM_ReadTruthTable)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ScoreUchimeTableByLabel)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_ScoreKeptFastaByLetters)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  ParseOptionsForTest({"mivra"});
  SetProgressQuiet(true);
  MakeInput();
  benchmark::AddCustomContext(
      "data", "generated truth table of 100,000 rows of 1,500 letters, "
              "its uchimeout table and a FASTA of the kept records, "
              "page-cached");
  benchmark::AddCustomContext(
      "implementation",
      "whole-file table reading, hash look-ups by label, by letters when "
      "labels miss");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveInput();
  return 0;
}
