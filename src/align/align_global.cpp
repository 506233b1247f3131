// The aligner's entry point and the one place where the dynamic-programming
// kernel is chosen. Built for the baseline processor: it asks what the
// processor supports before any kernel built for more is entered.
#include <atomic>
#include <cstring>

#include "align/align.h"
#include "align/align_workspace.h"
#include "align/viterbi_diag.h"
#include "align/viterbi_simd.h"
#include "util/reference_mode.h"

namespace {

bool AlwaysAvailable() { return true; }

// Features of this processor, asked once. __builtin_cpu_supports also
// checks that the operating system saves the wider registers.
struct CpuFeatures {
  bool Sse41 = false;
  bool Avx2 = false;
  bool Avx512bw = false;
};

const CpuFeatures &GetCpuFeatures() {
  static const CpuFeatures Features = [] {
    __builtin_cpu_init();
    CpuFeatures F;
    F.Sse41 = __builtin_cpu_supports("sse4.1");
    F.Avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    // The AVX-512 kernel is built with AVX-512 F, BW and VL, AVX2 and BMI2.
    F.Avx512bw = F.Avx2 && __builtin_cpu_supports("avx512f") &&
                 __builtin_cpu_supports("avx512bw") &&
                 __builtin_cpu_supports("avx512vl");
    return F;
  }();
  return Features;
}

// In order of preference; the reference comes last and always runs.
const ViterbiKernel kKernels[] = {
    {"avx512diag", ViterbiFastAvx512Diag, CpuHasAvx512bw, false},
    {"avx512", ViterbiFastAvx512, CpuHasAvx512bw, true},
    {"avx2", ViterbiFastAvx2, CpuHasAvx2, true},
    {"sse41", ViterbiFastSse41, CpuHasSse41, true},
    {kReferenceKernelName, ViterbiFast, AlwaysAvailable, true},
};
constexpr unsigned kKernelCount = sizeof(kKernels) / sizeof(kKernels[0]);

// The best kernel this machine runs, or the reference when it is forced.
const ViterbiKernel *StartUpKernel() {
  if (UseReferencePaths()) return &kKernels[kKernelCount - 1];
  for (const ViterbiKernel &K : kKernels)
    if (K.Available()) return &K;
  return &kKernels[kKernelCount - 1];
}

// The one process-wide setting of the aligner: null until the first
// alignment (or question) chooses, then kept unless a caller selects another
// kernel by name before alignments start. Atomic so that threads that ask
// at once all see one choice.
std::atomic<const ViterbiKernel *> g_SelectedKernel{nullptr};

const ViterbiKernel &SelectedKernel() {
  const ViterbiKernel *K = g_SelectedKernel.load(std::memory_order_acquire);
  if (K != nullptr) return *K;
  const ViterbiKernel *Chosen = StartUpKernel();
  // When another thread chose first, K receives its choice.
  if (g_SelectedKernel.compare_exchange_strong(K, Chosen,
                                               std::memory_order_acq_rel))
    K = Chosen;
  return *K;
}

}  // namespace

bool CpuHasSse41() { return GetCpuFeatures().Sse41; }
bool CpuHasAvx2() { return GetCpuFeatures().Avx2; }
bool CpuHasAvx512bw() { return GetCpuFeatures().Avx512bw; }

const ViterbiKernel *GetViterbiKernels(unsigned &Count) {
  Count = kKernelCount;
  return kKernels;
}

bool SelectViterbiKernel(const char *Name) {
  for (const ViterbiKernel &K : kKernels) {
    if (strcmp(K.Name, Name) != 0) continue;
    if (!K.Available()) return false;
    g_SelectedKernel.store(&K, std::memory_order_release);
    return true;
  }
  return false;
}

const ViterbiKernel &GetSelectedViterbiKernel() { return SelectedKernel(); }

void AlignGlobal(AlignWorkspace &WS, const AlignScores &Scores,
                 const SeqInfo &A, const SeqInfo &B, PathData &PD) {
  // Parameters first: wrong scores end the run before a kernel is chosen,
  // as they always have.
  const AlnParams &AP = WS.ParamsFor(Scores);
  SelectedKernel().Func(WS, A.m_Seq, A.m_L, B.m_Seq, B.m_L, AP, PD);
}

void AlignGlobal(const AlignScores &Scores, const SeqInfo &A, const SeqInfo &B,
                 PathData &PD) {
  AlignGlobal(DefaultAlignWorkspace(), Scores, A, B, PD);
}
