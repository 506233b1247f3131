// The fast paths (vector aligner, sorted word index, binary-search pick)
// against the references, through the real binary: outputs, accepted
// chimeras and logs must be byte-identical, with the kernel this machine
// prefers and with the one a machine without AVX-512 takes (forced).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "align/viterbi_simd.h"
#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using namespace testing_support;

struct Outputs {
  std::string Out, Acc, Log, Err;
  int Status = -1;
};

// Kernel: empty for the start-up choice, else forced through MIVRA_KERNEL.
Outputs RunWithPaths(bool Reference, const std::vector<std::string> &Options,
                     const std::string &Kernel = "") {
  setenv("MIVRA_REFERENCE", Reference ? "1" : "0", 1);
  if (!Kernel.empty()) setenv("MIVRA_KERNEL", Kernel.c_str(), 1);
  const std::string dir = MakeTempDir();
  std::vector<std::string> args = {"--output", "out.fa", "--accout", "acc.fa",
                                   "--log", "run.log", "--quiet"};
  args.insert(args.end(), Options.begin(), Options.end());
  const RunResult r = RunMivra(args, dir);
  unsetenv("MIVRA_REFERENCE");
  unsetenv("MIVRA_KERNEL");
  Outputs o;
  o.Status = r.status;
  o.Err = r.err;
  o.Out = ReadFile(dir + "/out.fa");
  o.Acc = ReadFile(dir + "/acc.fa");
  o.Log = LogWithoutTimes(ReadFile(dir + "/run.log"));
  return o;
}

struct OptionSet {
  const char *Name;
  std::vector<std::string> Args;
};

void PrintTo(const OptionSet &o, std::ostream *os) { *os << o.Name; }

class FastVsReference : public ::testing::TestWithParam<OptionSet> {};

TEST_P(FastVsReference, IdenticalFiles) {
  const Outputs Fast = RunWithPaths(false, GetParam().Args);
  const Outputs Ref = RunWithPaths(true, GetParam().Args);
  ASSERT_EQ(Fast.Status, Ref.Status) << Fast.Err << Ref.Err;
  EXPECT_EQ(Fast.Out, Ref.Out);
  EXPECT_EQ(Fast.Acc, Ref.Acc);
  EXPECT_EQ(Fast.Log, Ref.Log);
  EXPECT_NE(Fast.Log.find("ChAbFactor"), std::string::npos) << Fast.Err;
  if (!CpuHasAvx2()) return;
  const Outputs Avx2 = RunWithPaths(false, GetParam().Args, "avx2diag");
  ASSERT_EQ(Avx2.Status, Ref.Status) << Avx2.Err;
  EXPECT_EQ(Avx2.Out, Ref.Out);
  EXPECT_EQ(Avx2.Acc, Ref.Acc);
  EXPECT_EQ(Avx2.Log, Ref.Log);
}

// A kernel forced by a name that is unknown: one line naming the variable,
// status 1, no output begun.
TEST(ForcedKernel, UnknownNameEndsTheRun) {
  for (const char *Name : {"avx3diag", "REFERENCE", "avx2 "}) {
    setenv("MIVRA_KERNEL", Name, 1);
    const std::string dir = MakeTempDir();
    const RunResult r = RunMivra({"--input", DataPath("species-12.fa"), "--output",
                                  "out.fa", "--quiet"},
                                 dir);
    unsetenv("MIVRA_KERNEL");
    EXPECT_EQ(r.status, 1) << Name;
    EXPECT_NE(r.err.find(std::string("MIVRA_KERNEL=") + Name + ": no such kernel"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(FileExists(dir + "/out.fa")) << Name;
  }
}

std::vector<std::string> Small(const char *Input, std::vector<std::string> More) {
  std::vector<std::string> args = {"--input", DataPath(Input), "--mivra_iters",
                                   "3", "--mivra_nperiter", "16"};
  args.insert(args.end(), More.begin(), More.end());
  return args;
}

INSTANTIATE_TEST_SUITE_P(
    OptionSets, FastVsReference,
    ::testing::Values(
        OptionSet{"defaults", Small("v4-200.fa", {})},
        OptionSet{"accept_window",
                  Small("v4-200.fa", {"--mivra_divlo", "80", "--mivra_divhi",
                                      "97", "--mivra_acc", "12"})},
        OptionSet{"expab_noise",
                  Small("v4-200.fa", {"--mivra_expab", "5000",
                                      "--mivra_abnoisepct", "30", "--randseed",
                                      "7"})},
        OptionSet{"k6_flank3_segments",
                  Small("v4-200.fa", {"--k", "6", "--flank", "3", "--mivra_minm",
                                      "3", "--mivra_divlo", "50",
                                      "--mivra_divhi", "100"})},
        // Scores the 16-bit kernels reproduce exactly, and scores they hand
        // back to the reference aligner.
        OptionSet{"integer_scores",
                  Small("v4-200.fa", {"--match", "2", "--mismatch", "-3"})},
        OptionSet{"fractional_scores",
                  Small("v4-200.fa", {"--match", "0.3", "--mismatch", "-0.7"})},
        OptionSet{"species12",
                  Small("species-12.fa",
                        {"--mivra_nperiter", "6", "--randseed", "3"})}),
    [](const ::testing::TestParamInfo<OptionSet> &info) {
      return std::string(info.param.Name);
    });

}  // namespace
