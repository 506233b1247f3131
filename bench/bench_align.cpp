// Speed of the global aligner in cells per second (items_per_second = LA x LB
// per alignment, over CPU time), for every dynamic-programming kernel this
// machine can run: the vector kernels (avx512diag, avx512, avx2, sse41) and the plain
// reference, by name, plus AlignGlobal with the kernel chosen at start-up.
// Data: real 16S records of data/species-100.fa, about 1,500 letters each:
//   chimera  - first half of record 0 joined to the second half of record 1,
//              aligned against record 0 (the case every candidate meets);
//   unrelated - record 0 against record 50.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "align/align.h"
#include "align/align_workspace.h"
#include "align/viterbi_simd.h"
#include "seq/seqdb.h"
#include "util/options.h"
#include "util/progress.h"

namespace {

struct BenchPair {
  std::string Name;
  std::string A, B;
};

std::vector<BenchPair> MakePairs() {
  SeqDB DB;
  DB.FromFasta(std::string(MIVRA_DATA_DIR) + "/species-100.fa", false,
               FastaReadOptions());
  auto Seq = [&DB](unsigned i) {
    return std::string(DB.GetSeq(i), DB.GetSeqLength(i));
  };
  std::string Parent = Seq(0), Other = Seq(1);
  std::string Chimera =
      Parent.substr(0, Parent.size() / 2) + Other.substr(Other.size() / 2);
  return {{"chimera", Chimera, Parent}, {"unrelated", Parent, Seq(50)}};
}

void BM_Kernel(benchmark::State &State, ViterbiFunc Func, const BenchPair *P) {
  const AlnParams &AP = GetAlignerParams(AlignScores());
  AlignWorkspace WS;
  unsigned LA = unsigned(P->A.size()), LB = unsigned(P->B.size());
  float Score = 0;
  for (auto _ : State) {
    PathData PD;
    Score = Func(WS, P->A.data(), LA, P->B.data(), LB, AP, PD);
    benchmark::DoNotOptimize(PD.Start);
    PD.Free();
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * LA * LB);
  State.SetLabel(std::to_string(LA) + "x" + std::to_string(LB) +
                 " score=" + std::to_string(Score));
}

// The entry point as the simulation calls it (default workspace, the
// parameter set built once and the selected kernel).
void BM_AlignGlobal(benchmark::State &State, const BenchPair *P) {
  SeqInfo A, B;
  A.m_Seq = P->A.data();
  A.m_L = unsigned(P->A.size());
  B.m_Seq = P->B.data();
  B.m_L = unsigned(P->B.size());
  for (auto _ : State) {
    PathData PD;
    AlignGlobal(AlignScores(), A, B, PD);
    benchmark::DoNotOptimize(PD.Start);
    PD.Free();
  }
  State.SetItemsProcessed(int64_t(State.iterations()) * A.m_L * B.m_L);
  State.SetLabel(GetSelectedViterbiKernel().Name);
}

}  // namespace

int main(int argc, char **argv) {
  ParseOptionsForTest({"mivra"});
  SetProgressQuiet(true);
  static const std::vector<BenchPair> Pairs = MakePairs();

  unsigned KernelCount = 0;
  const ViterbiKernel *Kernels = GetViterbiKernels(KernelCount);
  for (const BenchPair &P : Pairs) {
    for (unsigned k = 0; k < KernelCount; ++k) {
      if (!Kernels[k].Available()) continue;
      benchmark::RegisterBenchmark(
          ("ViterbiFast/" + std::string(Kernels[k].Name) + "/" + P.Name).c_str(),
          BM_Kernel, Kernels[k].Func, &P);
    }
    benchmark::RegisterBenchmark(("AlignGlobal/" + P.Name).c_str(),
                                 BM_AlignGlobal, &P);
  }
  benchmark::AddCustomContext("data", "species-100.fa (16S)");
  benchmark::AddCustomContext("selected_kernel", GetSelectedViterbiKernel().Name);
  benchmark::AddCustomContext("selected_because", SelectedViterbiKernelReason());
  std::string Features = std::string("sse4.1=") + (CpuHasSse41() ? "yes" : "no") +
                         " avx2=" + (CpuHasAvx2() ? "yes" : "no") +
                         " avx512bw=" + (CpuHasAvx512bw() ? "yes" : "no");
  benchmark::AddCustomContext("cpu_features", Features);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
