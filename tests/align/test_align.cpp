#include <gtest/gtest.h>

#include <string>

#include "align/align.h"
#include "align/align_workspace.h"
#include "align_test_helpers.h"

namespace {

using align_test::AlignToPath;
using align_test::DefaultParams;
using align_test::OracleAlign;
using align_test::RescorePath;

// A 16S stretch, so that shifted alignments cost mismatches.
const std::string kSeq16S =
    "AGAGTTTGATCCTGGCTCAGGATGAACGCTGGCGGCGTGCCTAACACATGCAAGTCGAGCGG";

TEST(GlobalAlignment, DesignedCases) {
  const struct {
    std::string A, B, Path;
    float Score;
  } Cases[] = {
      {kSeq16S, kSeq16S, std::string(kSeq16S.size(), 'M'),
       float(kSeq16S.size())},
      // An end gap and a mismatch beat an inner gap (MDMM would score -7).
      {"ACGT", "AGT", "DMMM", -0.5f},
      // D(2,2) and I(2,2) tie at 0; the end takes I only when strictly
      // greater, so the path ends in D.
      {"AC", "CA", "IMD", 0.0f},
      {kSeq16S, "TTGTTAATTA" + kSeq16S,
       std::string(10, 'I') + std::string(kSeq16S.size(), 'M'),
       float(kSeq16S.size()) - 5.0f},
      {kSeq16S + "CCCCC", kSeq16S,
       std::string(kSeq16S.size(), 'M') + std::string(5, 'D'),
       float(kSeq16S.size()) - 2.5f},
      {"acgtu", "ACGTU", "MMMMM", 5.0f},  // case is handled by the table
      {"ACGU", "ACGT", "MMMM", 1.0f},    // U against T is a mismatch
      {"A", "A", "M", 1.0f},
      {"A", "G", "M", -2.0f},  // a lone mismatch beats nothing: no D next to I
      {"AC", "C", "DM", 0.5f},
      {"NNNN", "ACGT", "MMMM", 0.0f},
      {"", "ACG", "III", -1.5f},
      {"ACG", "", "DDD", -1.5f},
      {"", "", "", 0.0f},
  };
  AlnParams AP = DefaultParams();
  for (const auto &Case : Cases) {
    SCOPED_TRACE("A=" + Case.A + " B=" + Case.B);
    float Score = 0;
    EXPECT_EQ(AlignToPath(Case.A, Case.B, AP, Score), Case.Path);
    EXPECT_EQ(Score, Case.Score);
  }
}

TEST(GlobalAlignment, AlignGlobalFillsCallersPath) {
  SeqInfo A, B;
  A.m_Seq = "ACGT";
  A.m_L = 4;
  B.m_Seq = "AGT";
  B.m_L = 3;
  PathData PD;
  AlignGlobal(AlignScores(), A, B, PD);
  ASSERT_NE(PD.Start, nullptr);
  EXPECT_STREQ(PD.Start, "DMMM");
  EXPECT_EQ(PD.Back, PD.Front + PD.Bytes - 1);
  EXPECT_EQ(*PD.Back, 0);  // the traceback writes backwards from Back
  PD.Free();
}

TEST(GlobalAlignment, EmptySequencesLeaveTheMatrixAlone) {
  AlnParams AP = DefaultParams();
  unsigned Allocs = MxBase::m_AllocCount;
  float Score = 0;
  EXPECT_EQ(AlignToPath("", std::string(5000, 'A'), AP, Score),
            std::string(5000, 'I'));
  EXPECT_EQ(Score, -0.5f * 5000);
  EXPECT_EQ(MxBase::m_AllocCount, Allocs);
}

// The size limit follows the longer sequence: the decision matrix is square.
TEST(GlobalAlignment, TooLargeMatrixIsFatal) {
  AlnParams AP = DefaultParams();
  const unsigned Over = kMaxAlignLength + 1;
  std::string A(Over, 'A'), B(10001, 'C');
  PathData PD;
  EXPECT_LE(TracebackMatrixBytes(kMaxAlignLength, 1), kMaxTracebackBytes);
  EXPECT_LE(TracebackMatrixBytes(1, kMaxAlignLength), kMaxTracebackBytes);
  EXPECT_GT(TracebackMatrixBytes(Over, 1), kMaxTracebackBytes);
  EXPECT_EXIT(ViterbiFast(A.data(), Over, B.data(), 2, AP, PD),
              testing::ExitedWithCode(1),
              "ViterbiFast, too long LA=46324, LB=2: the alignment would need "
              "a 2.1 GB decision matrix; at most 46323 letters per sequence "
              "fit the 2.1 GB limit");
  EXPECT_EXIT(ViterbiFast(B.data(), 2, A.data(), Over, AP, PD),
              testing::ExitedWithCode(1),
              "ViterbiFast, too long LA=2, LB=46324");
  // 4,294,967,295 x 2 must not wrap round to a small product.
  EXPECT_EXIT(ViterbiFast(A.data(), 4294967295u, B.data(), 2, AP, PD),
              testing::ExitedWithCode(1), "ViterbiFast, too long");
}

TEST(GlobalAlignment, LargestAllowedSize) {
  AlnParams AP = DefaultParams();
  align_test::Lcg Rng(17);
  std::string A(10000, 'A'), B(10000, 'A');
  for (char &c : A) c = "ACGT"[Rng.Below(4)];
  for (unsigned k = 0; k < B.size(); ++k)
    B[k] = Rng.Below(10) == 0 ? "ACGT"[Rng.Below(4)] : A[k];
  float Score = 0;
  std::string Path = AlignToPath(A, B, AP, Score);
  float Rescored = 0;
  std::string Why;
  ASSERT_TRUE(RescorePath(A, B, Path, AP, Rescored, Why)) << Why;
  EXPECT_EQ(Rescored, Score);
  Mx<unsigned char> &TBBit = DefaultAlignWorkspace().m_TBBit;
  EXPECT_GE(TBBit.m_AllocatedRowCount, 10017u);

  // Give the 100 MB back (as a grow would), so that the death tests that
  // follow fork a small process.
  MxBase::m_TotalBytes -= TBBit.GetBytes();
  TBBit.FreeData();
}

TEST(GlobalAlignment, RepeatedCallsReuseStorageAndAgree) {
  AlnParams AP = DefaultParams();
  const std::string LongA = kSeq16S + kSeq16S + kSeq16S;
  const std::string LongB = "GG" + kSeq16S + "TT" + kSeq16S;
  const std::string ShortA = "ACGTTGCA", ShortB = "AGTTGGCA";

  float FirstScore = 0;
  std::string First = AlignToPath(ShortA, ShortB, AP, FirstScore);
  float LongScore = 0;
  AlignToPath(LongA, LongB, AP, LongScore);

  const AlignWorkspace &WS = DefaultAlignWorkspace();
  unsigned Grows = MxBase::m_GrowAllocCount;
  unsigned Rows = WS.m_TBBit.m_AllocatedRowCount;
  float *MRow = WS.m_MRow;
  float Score = 0;
  EXPECT_EQ(AlignToPath(ShortA, ShortB, AP, Score), First);
  EXPECT_EQ(Score, FirstScore);
  EXPECT_EQ(MxBase::m_GrowAllocCount, Grows);
  EXPECT_EQ(WS.m_TBBit.m_AllocatedRowCount, Rows);
  EXPECT_EQ(WS.m_MRow, MRow);
  EXPECT_STREQ(WS.m_TBBit.m_Name, "TBBit");
  EXPECT_EQ(WS.m_TBBit.m_RowCount, ShortA.size() + 1);
  EXPECT_EQ(WS.m_TBBit.m_ColCount, ShortB.size() + 1);
  EXPECT_GE(WS.m_RowCapacity, LongB.size());

  // A longer B than the rows can take regrows them with 128 to spare.
  unsigned NewLB = WS.m_RowCapacity + 1;
  AlignToPath("ACGT", std::string(NewLB, 'C'), AP, Score);
  EXPECT_EQ(WS.m_RowCapacity, NewLB + 128);

  align_test::OracleResult Oracle = OracleAlign(ShortA, ShortB, AP);
  EXPECT_EQ(Oracle.Path, First);
  EXPECT_EQ(Oracle.Score, FirstScore);
}

TEST(GlobalAlignment, TracebackRejectsUnknownStateAndLeavingTheMatrix) {
  AlnParams AP = DefaultParams();
  float Score = 0;
  AlignToPath("ACGT", "ACGT", AP, Score);  // sizes the matrix
  EXPECT_EXIT(
      {
        PathData PD;
        TraceBackBit(DefaultAlignWorkspace(), 4, 4, 'X', PD);
      },
      testing::ExitedWithCode(1), "TraceBackBit, invalid state X");
  EXPECT_EXIT(
      {
        PathData PD;
        TraceBackBit(DefaultAlignWorkspace(), 0, 3, 'M', PD);
      },
      testing::ExitedWithCode(1),
      "tracebackbit\\([0-9]+\\) assert failed: i > 0 && j > 0");
  EXPECT_EXIT(
      {
        PathData PD;
        TraceBackBit(DefaultAlignWorkspace(), 0, 3, 'D', PD);
      },
      testing::ExitedWithCode(1), "tracebackbit\\([0-9]+\\) assert failed: i > 0");
  EXPECT_EXIT(
      {
        PathData PD;
        TraceBackBit(DefaultAlignWorkspace(), 3, 0, 'I', PD);
      },
      testing::ExitedWithCode(1), "tracebackbit\\([0-9]+\\) assert failed: j > 0");
}

TEST(GlobalAlignment, LocalTracebackStopsAtStartBit) {
  AlnParams AP = DefaultParams();
  float Score = 0;
  AlignToPath("GGACGTGG", "TACGTT", AP, Score);  // sizes and fills the matrix
  // Hand-made local decisions: M cells along the diagonal ending at A[5],
  // B[4] (the "ACGT" of both), the first one marked as the start.
  AlignWorkspace &WS = DefaultAlignWorkspace();
  for (unsigned i = 0; i <= 8; ++i)
    for (unsigned j = 0; j <= 6; ++j) WS.m_TBRows[i][j] = 0;
  WS.m_TBRows[2][1] = kTBLocalStart;  // M(3, 2) starts the local alignment
  PathData PD;
  unsigned Leni = 0, Lenj = 0;
  TraceBackBitSW(WS, 8, 6, 5, 4, Leni, Lenj, PD);
  EXPECT_STREQ(PD.Start, "MMMM");
  EXPECT_EQ(Leni, 4u);
  EXPECT_EQ(Lenj, 4u);
  PD.Free();
}

TEST(KernelRegistry, ReferenceIsRegisteredAndSelected) {
  unsigned Count = 0;
  const ViterbiKernel *Kernels = GetViterbiKernels(Count);
  ASSERT_GE(Count, 1u);
  EXPECT_STREQ(Kernels[Count - 1].Name, "reference");
  EXPECT_EQ(Kernels[Count - 1].Func, static_cast<ViterbiFunc>(&ViterbiFast));
  EXPECT_TRUE(Kernels[Count - 1].Available());
  EXPECT_FALSE(SelectViterbiKernel("no-such-kernel"));
  EXPECT_TRUE(SelectViterbiKernel("reference"));
  EXPECT_STREQ(GetSelectedViterbiKernel().Name, "reference");
  EXPECT_EQ(SelectedViterbiKernelReason(), "chosen by name in this program");
}

}  // namespace
