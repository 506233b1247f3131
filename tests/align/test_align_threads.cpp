// Alignments on several threads at once, each thread with its own
// workspace, give exactly the paths of the serial default-workspace aligner,
// for every kernel this machine runs. The pairs mix real 16S records (and
// chimeras of them) with seeded random pairs of many lengths, so workspaces
// grow and are reused while other threads align.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "align/align.h"
#include "align/align_workspace.h"
#include "align_test_helpers.h"
#include "support/test_files.h"

namespace {

using align_test::Lcg;

struct Pair {
  std::string A, B, Replay;
};

std::string RandomSeq(Lcg &Rng, unsigned L) {
  static const char kLetters[] = "ACGTACGTACGTacgtNu";
  std::string S(L, 'A');
  for (char &c : S) c = kLetters[Rng.Below(sizeof(kLetters) - 1)];
  return S;
}

// B from A by substitutions, deletions and short insertions.
std::string Mutate(Lcg &Rng, const std::string &A) {
  std::string B;
  for (char c : A) {
    switch (Rng.Below(12)) {
      case 0: B += "ACGT"[Rng.Below(4)]; break;
      case 1: break;
      case 2: B += RandomSeq(Rng, 1 + Rng.Below(5)) + c; break;
      default: B += c;
    }
  }
  return B;
}

std::vector<Pair> MakePairs() {
  std::vector<Pair> Pairs;
  std::vector<align_test::FastaRecord> Recs =
      align_test::LoadFasta(testing_support::DataPath("species-100.fa"));
  Lcg Rng(2024);
  for (unsigned k = 0; k < 12 && Recs.size() >= 2; ++k) {
    unsigned a = Rng.Below(unsigned(Recs.size()));
    unsigned b = Rng.Below(unsigned(Recs.size()));
    const std::string &A = Recs[a].Seq, &B = Recs[b].Seq;
    std::string Replay = "records " + std::to_string(a) + ", " + std::to_string(b);
    if (k % 3 == 0)  // a chimera of both against its first parent
      Pairs.push_back({A.substr(0, A.size() / 2) + B.substr(B.size() / 2), A,
                       Replay + " (chimera)"});
    else
      Pairs.push_back({A, B, Replay});
  }
  for (unsigned k = 0; k < 40; ++k) {
    std::string A = RandomSeq(Rng, 1 + Rng.Below(k % 8 == 0 ? 900 : 120));
    std::string B = Rng.Below(4) == 0 ? RandomSeq(Rng, 1 + Rng.Below(120))
                                      : Mutate(Rng, A);
    Pairs.push_back({A, B, "random pair " + std::to_string(k)});
  }
  Pairs.push_back({"", "ACGT", "empty A"});
  Pairs.push_back({"ACGT", "", "empty B"});
  return Pairs;
}

std::string AlignedPath(AlignWorkspace *WS, const Pair &P) {
  SeqInfo A, B;
  A.m_Seq = P.A.data();
  A.m_L = unsigned(P.A.size());
  B.m_Seq = P.B.data();
  B.m_L = unsigned(P.B.size());
  PathData PD;
  if (WS == nullptr)
    AlignGlobal(AlignScores(), A, B, PD);
  else
    AlignGlobal(*WS, AlignScores(), A, B, PD);
  std::string Path = PD.Start;
  PD.Free();
  return Path;
}

class ThreadedAlignment : public testing::TestWithParam<const char *> {
 protected:
  void SetUp() override {
    m_Before = GetSelectedViterbiKernel().Name;
  }
  void TearDown() override { SelectViterbiKernel(m_Before.c_str()); }

 private:
  std::string m_Before;
};

TEST_P(ThreadedAlignment, OwnWorkspacesGiveTheSerialPaths) {
  if (!SelectViterbiKernel(GetParam())) GTEST_SKIP() << "not on this machine";
  const std::vector<Pair> Pairs = MakePairs();
  std::vector<std::string> Expected;
  for (const Pair &P : Pairs) Expected.push_back(AlignedPath(nullptr, P));

  // Each thread starts at its own pair and goes round twice, so different
  // pairs (and sizes) are in flight at once.
  const unsigned kThreads = 4, kRounds = 2;
  std::vector<std::vector<std::string>> Failures(kThreads);
  std::vector<std::thread> Threads;
  for (unsigned t = 0; t < kThreads; ++t) {
    Threads.emplace_back([&, t] {
      AlignWorkspace WS;
      size_t N = Pairs.size();
      for (size_t Step = 0; Step < kRounds * N; ++Step) {
        size_t k = (t * N / kThreads + Step) % N;
        if (AlignedPath(&WS, Pairs[k]) != Expected[k])
          Failures[t].push_back(Pairs[k].Replay);
      }
    });
  }
  for (std::thread &T : Threads) T.join();
  for (unsigned t = 0; t < kThreads; ++t)
    for (const std::string &Replay : Failures[t])
      ADD_FAILURE() << "thread " << t << ", kernel " << GetParam() << ", "
                    << Replay << ": path differs from the serial one";
}

std::vector<const char *> KernelNames() {
  unsigned Count = 0;
  const ViterbiKernel *Kernels = GetViterbiKernels(Count);
  std::vector<const char *> Names;
  for (unsigned k = 0; k < Count; ++k) Names.push_back(Kernels[k].Name);
  return Names;
}

INSTANTIATE_TEST_SUITE_P(Kernels, ThreadedAlignment,
                         testing::ValuesIn(KernelNames()),
                         [](const testing::TestParamInfo<const char *> &Info) {
                           return std::string(Info.param);
                         });

}  // namespace
