// The aligner's entry point and the one place where the dynamic-programming
// kernel is chosen. Built for the baseline processor: it asks what the
// processor supports before any kernel built for more is entered.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "align/align.h"
#include "align/align_workspace.h"
#include "align/viterbi_diag.h"
#include "align/viterbi_simd.h"
#include "util/log.h"
#include "util/reference_mode.h"

namespace {

bool AlwaysAvailable() { return true; }

// Features of this processor, asked once. __builtin_cpu_supports also
// checks that the operating system saves the wider registers. None of them
// on 64-bit ARM, where NEON is always there.
struct CpuFeatures {
  bool Sse41 = false;
  bool Avx2 = false;
  bool Avx512bw = false;
};

const CpuFeatures &GetCpuFeatures() {
  static const CpuFeatures Features = [] {
    CpuFeatures F;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    F.Sse41 = __builtin_cpu_supports("sse4.1");
    F.Avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    // The AVX-512 kernel is built with AVX-512 F, BW and VL, AVX2 and BMI2.
    F.Avx512bw = F.Avx2 && __builtin_cpu_supports("avx512f") &&
                 __builtin_cpu_supports("avx512bw") &&
                 __builtin_cpu_supports("avx512vl");
#endif
    return F;
  }();
  return Features;
}

// In order of preference; the reference comes last and always runs. Only
// the kernels of the processor built for are compiled.
const ViterbiKernel kKernels[] = {
#if defined(__aarch64__)
    {"neondiag", ViterbiFastNeonDiag, AlwaysAvailable, false},
#else
    {"avx512diag", ViterbiFastAvx512Diag, CpuHasAvx512bw, false},
    {"avx512", ViterbiFastAvx512, CpuHasAvx512bw, true},
    {"avx2diag", ViterbiFastAvx2Diag, CpuHasAvx2, false},
    {"avx2", ViterbiFastAvx2, CpuHasAvx2, true},
    {"sse41", ViterbiFastSse41, CpuHasSse41, true},
#endif
    {kReferenceKernelName, ViterbiFast, AlwaysAvailable, true},
};
constexpr unsigned kKernelCount = sizeof(kKernels) / sizeof(kKernels[0]);

constexpr const char *kForceVariable = "MIVRA_KERNEL";

// The kernel MIVRA_KERNEL names, null when it is unset or empty; a name
// that is unknown or cannot run here ends the run.
const ViterbiKernel *ForcedKernel() {
  const char *Name = getenv(kForceVariable);
  if (Name == nullptr || *Name == 0) return nullptr;
  std::string Known;
  for (const ViterbiKernel &K : kKernels) {
    if (strcmp(K.Name, Name) == 0) {
      if (!K.Available())
        Die("%s=%s: this processor cannot run that kernel", kForceVariable, Name);
      return &K;
    }
    Known += std::string(Known.empty() ? "" : ", ") + K.Name;
  }
  Die("%s=%s: no such kernel (known: %s)", kForceVariable, Name, Known.c_str());
}

// The reference when it is forced, else the kernel MIVRA_KERNEL names, else
// the best this machine runs. A bad name is refused even when the reference
// is forced: it is a mistake either way.
const ViterbiKernel *StartUpKernel() {
  const ViterbiKernel *Forced = ForcedKernel();
  if (UseReferencePaths()) return &kKernels[kKernelCount - 1];
  if (Forced != nullptr) return Forced;
  for (const ViterbiKernel &K : kKernels)
    if (K.Available()) return &K;
  return &kKernels[kKernelCount - 1];
}

// Set when a caller chose by name: the start-up rules no longer explain
// the choice.
std::atomic<bool> g_ChosenByCaller{false};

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
    g_ChosenByCaller.store(true, std::memory_order_release);
    return true;
  }
  return false;
}

const ViterbiKernel &GetSelectedViterbiKernel() { return SelectedKernel(); }

std::string SelectedViterbiKernelReason() {
  const ViterbiKernel &K = SelectedKernel();
  if (g_ChosenByCaller.load(std::memory_order_acquire))
    return "chosen by name in this program";
  if (UseReferencePaths()) return "MIVRA_REFERENCE forces the reference";
  const char *Forced = getenv(kForceVariable);
  if (Forced != nullptr && *Forced != 0)
    return std::string("forced by ") + kForceVariable + "=" + Forced;
  std::string Skipped;
  for (const ViterbiKernel &Before : kKernels) {
    if (&Before == &K) break;
    Skipped += std::string(Skipped.empty() ? "" : ", ") + Before.Name;
  }
  if (Skipped.empty()) return "the first in order of preference; this processor runs it";
  return "the first in order of preference this processor runs; it cannot run " +
         Skipped;
}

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
