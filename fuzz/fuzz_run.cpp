// A whole small run: species file bytes plus a few option values. Each input
// is run twice, once through the reference paths (word index and aligner
// kernel) and once through the fast ones; the two must end with the same
// status and write the same --output and --accout files byte for byte. Every
// run must end normally or with status 0 or 1.
//
// Input: the first kOptionBytes bytes choose the options (see
// OptionWords) and the fast aligner kernel, the rest is the species file.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "align/align.h"
#include "fuzz_support.h"
#include "sim/run.h"
#include "util/reference_mode.h"

namespace {

constexpr size_t kOptionBytes = 12;

// Small values throughout, so that each execution stays fast: at most two
// iterations of three chimeras, and words of at most 6 letters, since the
// reference index walks all 4^k words on every pick and a community that
// cannot grow makes 10,000 picks before it stops.
std::vector<std::string> OptionWords(const uint8_t *b) {
  std::vector<std::string> W = {"--quiet", "--output", "out.fa"};
  auto Add = [&W](const char *Name, unsigned Value) {
    W.push_back(Name);
    W.push_back(std::to_string(Value));
  };
  Add("--mivra_iters", 1 + b[0] % 2);
  Add("--mivra_nperiter", 1 + b[1] % 3);
  Add("--k", b[2] % 7);
  Add("--flank", b[3] % 12);
  static const unsigned kMinLens[] = {10, 0, 1, 20};
  Add("--minlen", kMinLens[b[4] % 4]);
  const uint8_t Flags = b[5];
  if (Flags & 1) W.push_back("--trunclabels");
  if (Flags & 2) Add("--mivra_expab", b[6]);
  if (Flags & 4) Add("--mivra_chab", b[7] % 4);
  if (Flags & 8) Add("--mivra_abnoisepct", b[8] % 101);
  if (Flags & 16) {
    W.push_back("--accout");
    W.push_back("acc.fa");
    Add("--mivra_divlo", b[9] % 101);
    Add("--mivra_divhi", 50 + b[10] % 51);
    Add("--mivra_minm", b[11] % 3);
    Add("--mivra_maxm", 1 + b[11] / 64);
  }
  if (Flags & 32) Add("--mivra_acc", 1 + b[9] % 3);
  if (Flags & 64) Add("--randseed", b[10]);
  if (Flags & 128) Add("--mivra_abfactor", b[11] % 3);
  W.push_back("--input");
  W.push_back("species.fa");
  return W;
}

struct Outcome {
  int Status = -1;
  std::string Out, Acc;
};

// The aligner keeps the kernel it chose first, so it is chosen for every
// run: the reference, or the Choice-th (wrapping) fast kernel this machine
// can run.
void SelectPaths(bool Reference, unsigned Choice) {
  SetUseReferencePathsForTest(Reference);
  std::vector<const char *> Fast;
  unsigned Count = 0;
  const ViterbiKernel *Kernels = GetViterbiKernels(Count);
  for (unsigned i = 0; i < Count; ++i)
    if (strcmp(Kernels[i].Name, kReferenceKernelName) != 0 &&
        Kernels[i].Available())
      Fast.push_back(Kernels[i].Name);
  const char *Name = (Reference || Fast.empty()) ? kReferenceKernelName
                                                 : Fast[Choice % Fast.size()];
  if (!SelectViterbiKernel(Name)) abort();
}

Outcome RunOnce(const std::vector<std::string> &Words, bool Reference,
                unsigned KernelChoice) {
  unlink("out.fa");
  unlink("acc.fa");
  fuzzing::ResetProcessState();
  SelectPaths(Reference, KernelChoice);
  // The alphabet guess draws from the C library's generator, which the
  // program never seeds: start every run from its initial state.
  srand(1);
  Outcome O;
  O.Status = fuzzing::RunCatchingExit([&] {
    fuzzing::SetOptions(Words);
    app::CheckSimulationOptions();
    RunSimulation(app::SimParamsFromOptions(), RunHooks());
    LogFinished();
  });
  fuzzing::ResetProcessState();
  if (O.Status != -1 && O.Status != 0 && O.Status != 1) abort();
  O.Out = fuzzing::ReadBytes("out.fa");
  O.Acc = fuzzing::ReadBytes("acc.fa");
  return O;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (chdir(fuzzing::WorkDir().c_str()) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size < kOptionBytes) return 0;
  fuzzing::WriteBytes("species.fa", Data + kOptionBytes, Size - kOptionBytes);
  const std::vector<std::string> Words = OptionWords(Data);
  // Bits of byte 0 that the iteration count leaves free pick the kernel.
  const unsigned KernelChoice = Data[0] >> 1;
  const Outcome Fast = RunOnce(Words, false, KernelChoice);
  const Outcome Reference = RunOnce(Words, true, KernelChoice);
  if (Fast.Status != Reference.Status || Fast.Out != Reference.Out ||
      Fast.Acc != Reference.Acc)
    abort();
  return 0;
}
