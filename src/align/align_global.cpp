// The aligner's entry point and the one place where the dynamic-programming
// kernel is chosen.
#include <cstring>

#include "align/align.h"

namespace {

bool AlwaysAvailable() { return true; }

// In order of preference; the reference comes last and always runs.
const ViterbiKernel kKernels[] = {
    {kReferenceKernelName, ViterbiFast, AlwaysAvailable},
};
constexpr unsigned kKernelCount = sizeof(kKernels) / sizeof(kKernels[0]);

const ViterbiKernel *g_SelectedKernel = &kKernels[kKernelCount - 1];

// The parameter set of the aligner, re-initialised before every alignment.
AlnParams g_AlnParams;

}  // namespace

const ViterbiKernel *GetViterbiKernels(unsigned &Count) {
  Count = kKernelCount;
  return kKernels;
}

bool SelectViterbiKernel(const char *Name) {
  for (const ViterbiKernel &K : kKernels) {
    if (strcmp(K.Name, Name) != 0) continue;
    if (!K.Available()) return false;
    g_SelectedKernel = &K;
    return true;
  }
  return false;
}

const ViterbiKernel &GetSelectedViterbiKernel() { return *g_SelectedKernel; }

void AlignGlobal(const SeqInfo &A, const SeqInfo &B, PathData &PD) {
  g_AlnParams.Init(true);
  g_SelectedKernel->Func(A.m_Seq, A.m_L, B.m_Seq, B.m_L, g_AlnParams, PD);
}
