// Every vector kernel of the registry that this machine can run, against the
// plain reference programme: same score, same path and the same decision
// bytes in the traceback matrix, on seeded random pairs, real 16S pairs and
// edge cases; and the exactness check that decides when a kernel hands a
// pair to the reference. A failure names the kernel and what replays it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "align/align.h"
#include "align/viterbi_diag.h"
#include "align/viterbi_simd.h"
#include "align_test_helpers.h"
#include "support/test_files.h"
#include "util/reference_mode.h"

namespace {

using align_test::DefaultParams;
using align_test::Lcg;

// The vector kernels this machine can run (the reference excluded).
std::vector<const ViterbiKernel *> FastKernels() {
  unsigned Count = 0;
  const ViterbiKernel *Kernels = GetViterbiKernels(Count);
  std::vector<const ViterbiKernel *> Fast;
  for (unsigned k = 0; k < Count; ++k)
    if (Kernels[k].Func != static_cast<ViterbiFunc>(&ViterbiFast) &&
        Kernels[k].Available())
      Fast.push_back(&Kernels[k]);
  return Fast;
}

constexpr unsigned char kUnwrittenByte = 0xa5;

// Score, path and the (LA + 1) x (LB + 1) decision bytes of one run. The
// matrix is filled with kUnwrittenByte first, so bytes a programme leaves
// alone compare too.
struct RunResult {
  float Score = 0;
  std::string Path;
  std::vector<unsigned char> Bytes;
};

RunResult Run(ViterbiFunc Func, const std::string &A, const std::string &B,
              const AlnParams &AP) {
  unsigned LA = unsigned(A.size()), LB = unsigned(B.size());
  bool UsesMatrix = LA > 0 && LB > 0;
  AlignWorkspace &WS = DefaultAlignWorkspace();
  if (UsesMatrix) {
    WS.AllocBit(LA, LB);
    for (unsigned i = 0; i <= LA; ++i) memset(WS.m_TBRows[i], kUnwrittenByte, LB + 1);
  }
  RunResult R;
  if (Func != nullptr) {  // null: only the matrix as it was filled
    PathData PD;
    R.Score = Func(WS, A.data(), LA, B.data(), LB, AP, PD);
    R.Path = PD.Start;
    PD.Free();
  }
  if (UsesMatrix) {
    R.Bytes.reserve(size_t(LA + 1) * (LB + 1));
    for (unsigned i = 0; i <= LA; ++i)
      R.Bytes.insert(R.Bytes.end(), WS.m_TBRows[i], WS.m_TBRows[i] + LB + 1);
  }
  return R;
}

std::string Printable(const std::string &S) {
  if (S.size() > 120) return "(" + std::to_string(S.size()) + " letters)";
  std::string Out;
  for (unsigned char c : S)
    Out += (c >= 32 && c < 127) ? std::string(1, char(c))
                                : "\\x" + std::to_string(unsigned(c));
  return Out;
}

// First differing decision byte, as "[row][column] ref=x got=y".
std::string FirstByteDifference(const RunResult &Ref, const RunResult &Got,
                                unsigned LB) {
  for (size_t k = 0; k < Ref.Bytes.size(); ++k)
    if (Ref.Bytes[k] != Got.Bytes[k])
      return "[" + std::to_string(k / (LB + 1)) + "][" +
             std::to_string(k % (LB + 1)) + "] ref=" +
             std::to_string(Ref.Bytes[k]) + " got=" +
             std::to_string(Got.Bytes[k]);
  return "none";
}

// Non-fatal check of every fast kernel against the reference; returns
// whether all agreed.
bool AllKernelsAgree(const std::string &A, const std::string &B,
                     const AlnParams &AP, const std::string &Replay) {
  RunResult Ref = Run(ViterbiFast, A, B, AP);
  bool Ok = true;
  for (const ViterbiKernel *K : FastKernels()) {
    RunResult Got = Run(K->Func, A, B, AP);
    std::string Where = std::string("kernel ") + K->Name + ", " + Replay +
                        ", LA=" + std::to_string(A.size()) + " LB=" +
                        std::to_string(B.size()) + ", A=" + Printable(A) +
                        " B=" + Printable(B);
    // A kernel with decisions of its own leaves the matrix as it was, unless
    // it handed the pair on.
    const bool SameBytes = Got.Bytes == Ref.Bytes ||
                           (!K->ReferenceBytes && Got.Bytes == Run(nullptr, A, B, AP).Bytes);
    EXPECT_EQ(Got.Score, Ref.Score) << Where;
    EXPECT_EQ(Got.Path, Ref.Path) << Where;
    EXPECT_TRUE(SameBytes) << Where << ", first differing byte "
                           << FirstByteDifference(Ref, Got, unsigned(B.size()));
    Ok = Ok && Got.Score == Ref.Score && Got.Path == Ref.Path && SameBytes;
  }
  return Ok;
}

std::string RandomSeq(Lcg &Rng, unsigned L, const std::string &Letters) {
  std::string S(L, 'A');
  for (char &c : S) c = Letters[Rng.Below(unsigned(Letters.size()))];
  return S;
}

// B from A by substitutions, deletions and insertions, with end overhangs.
std::string Mutate(Lcg &Rng, const std::string &A, const std::string &Letters) {
  std::string B;
  unsigned Rate = 3 + Rng.Below(30);
  for (char c : A) {
    switch (Rng.Below(Rate)) {
      case 0: B += Letters[Rng.Below(unsigned(Letters.size()))]; break;
      case 1: break;
      case 2: B += RandomSeq(Rng, 1 + Rng.Below(8), Letters) + c; break;
      default: B += c;
    }
  }
  if (Rng.Below(3) == 0) B = RandomSeq(Rng, Rng.Below(40), Letters) + B;
  if (Rng.Below(3) == 0) B += RandomSeq(Rng, Rng.Below(40), Letters);
  return B;
}

std::string AllByteValues() {
  std::string S;
  for (unsigned c = 0; c < 256; ++c) S += char(c);
  return S;
}

TEST(VectorKernels, RegistryOrderAndAvailability) {
  unsigned Count = 0;
  const ViterbiKernel *Kernels = GetViterbiKernels(Count);
  const struct {
    const char *Name;
    bool Available, ReferenceBytes;
  } Expected[] = {
#if defined(__aarch64__)
      {"neondiag", true, false}, {"reference", true, true},
#else
      {"avx512diag", CpuHasAvx512bw(), false}, {"avx512", CpuHasAvx512bw(), true},
      {"avx2diag", CpuHasAvx2(), false},       {"avx2", CpuHasAvx2(), true},
      {"sse41", CpuHasSse41(), true},          {"reference", true, true},
#endif
  };
  ASSERT_EQ(Count, sizeof(Expected) / sizeof(Expected[0]));
  for (unsigned k = 0; k < Count; ++k) {
    EXPECT_STREQ(Kernels[k].Name, Expected[k].Name);
    EXPECT_EQ(Kernels[k].Available(), Expected[k].Available) << Expected[k].Name;
    EXPECT_EQ(Kernels[k].ReferenceBytes, Expected[k].ReferenceBytes) << Expected[k].Name;
  }
  // A processor with AVX-512BW has the others too.
  EXPECT_TRUE(!CpuHasAvx512bw() || CpuHasAvx2());
  EXPECT_TRUE(!CpuHasAvx2() || CpuHasSse41());
  for (unsigned k = 0; k < Count; ++k)
    EXPECT_EQ(SelectViterbiKernel(Kernels[k].Name), Kernels[k].Available());
  EXPECT_TRUE(SelectViterbiKernel(kReferenceKernelName));
}

// The first choice is made once, in a fresh process.
TEST(VectorKernels, StartUpSelection) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetUseReferencePathsForTest(false);
        unsigned Count = 0;
        const ViterbiKernel *Kernels = GetViterbiKernels(Count);
        unsigned Best = 0;
        while (!Kernels[Best].Available()) ++Best;
        bool Ok = &GetSelectedViterbiKernel() == &Kernels[Best] &&
                  SelectedViterbiKernelReason().rfind("the first in order", 0) == 0;
        SetUseReferencePathsForTest(true);  // too late: already chosen
        exit(Ok && &GetSelectedViterbiKernel() == &Kernels[Best] ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        SetUseReferencePathsForTest(true);  // MIVRA_REFERENCE=1
        exit(strcmp(GetSelectedViterbiKernel().Name, "reference") == 0 ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
  // MIVRA_KERNEL forces a kernel; MIVRA_REFERENCE wins over it.
#if defined(__aarch64__)
  const std::string Forced = "neondiag";
#else
  if (!CpuHasAvx2()) return;
  const std::string Forced = "avx2diag";
#endif
  for (bool Reference : {false, true}) {
    EXPECT_EXIT(
        {
          SetUseReferencePathsForTest(Reference);
          setenv("MIVRA_KERNEL", Forced.c_str(), 1);
          const std::string Expected = Reference ? "reference" : Forced;
          const std::string Why = Reference ? "MIVRA_REFERENCE forces the reference"
                                            : "forced by MIVRA_KERNEL=" + Forced;
          exit(GetSelectedViterbiKernel().Name == Expected &&
                       SelectedViterbiKernelReason() == Why
                   ? 0
                   : 2);
        },
        testing::ExitedWithCode(0), "");
  }
}

TEST(VectorKernels, SeededRandomPairs) {
  AlnParams AP = DefaultParams();
  const std::string Alphabets[] = {
      "ACGT", "ACGTACGTACGTacgtNu", "AC", "ACGTNNNN-.RY", AllByteValues(),
  };
  const unsigned kPairs = 1500;
  for (unsigned Seed = 1; Seed <= kPairs; ++Seed) {
    Lcg Rng(Seed);
    const std::string &Letters = Alphabets[Seed % 5];
    unsigned MaxLength = (Seed % 25 == 0) ? 700 : (Seed % 3 == 0) ? 130 : 40;
    std::string A = RandomSeq(Rng, 1 + Rng.Below(MaxLength), Letters);
    std::string B = Rng.Below(4) == 0
                        ? RandomSeq(Rng, 1 + Rng.Below(MaxLength), Letters)
                        : Mutate(Rng, A, Letters);
    if (B.empty()) B = "G";
    if (Rng.Below(2) == 0) A.swap(B);
    if (!AllKernelsAgree(A, B, AP, "seed " + std::to_string(Seed))) return;
  }
}

// Every pair of lengths around the vector widths (8, 16, 32 lanes) and the
// anti-diagonal kernel's stripes (one to four 32-row vectors, then more
// stripes).
TEST(VectorKernels, LengthsAroundVectorWidths) {
  AlnParams AP = DefaultParams();
  const unsigned Lengths[] = {1,  2,  7,  8,  9,  15, 16,  17,  31,  32, 33,
                              63, 64, 65, 96, 97, 127, 128, 129, 161};
  Lcg Rng(77);
  for (unsigned LA : Lengths) {
    for (unsigned LB : Lengths) {
      std::string A = RandomSeq(Rng, LA, "ACGT");
      std::string B = RandomSeq(Rng, LB, "ACGT");
      std::string Same = A.substr(0, LA < LB ? LA : LB);
      std::string Replay = "lengths " + std::to_string(LA) + "x" + std::to_string(LB);
      if (!AllKernelsAgree(A, B, AP, Replay + " random")) return;
      if (!AllKernelsAgree(A, Same + B.substr(Same.size()), AP, Replay + " shared start"))
        return;
    }
  }
}

TEST(VectorKernels, EdgeCases) {
  AlnParams AP = DefaultParams();
  const std::string Seq16S =
      "AGAGTTTGATCCTGGCTCAGGATGAACGCTGGCGGCGTGCCTAACACATGCAAGTCGAGCGG";
  const struct {
    std::string A, B;
  } Cases[] = {
      {"A", "A"}, {"A", "C"}, {"A", "N"}, {"N", "N"},
      {"", ""}, {"", "ACGT"}, {"ACGT", ""},
      {std::string(40, 'N'), std::string(40, 'N')},
      {std::string(70, 'N'), "ACGTACGTAC"}, {"ACGTACGTAC", std::string(70, 'n')},
      {std::string(50, 'A'), std::string(17, 'A')},
      {std::string(17, 'A'), std::string(50, 'A')},
      {std::string(33, 'G'), std::string(33, 'C')},
      {"AC", "CA"}, {"ACGT", "AGT"}, {"AT", "TA"},
      {"ACACACACACACACACACACACACACACACACAC", "CACACACACACACACACACACACACACACACA"},
      {"ACGU", "ACGT"}, {"acgtu", "ACGTU"}, {"uuuu", "TTTT"},
      {Seq16S, "TTGTTAATTA" + Seq16S}, {Seq16S + "CCCCC", Seq16S},
      {Seq16S, Seq16S.substr(20)}, {Seq16S.substr(0, 30), Seq16S},
      {std::string(3000, 'A'), "A"}, {"C", std::string(3000, 'C')},
      {std::string(2000, 'T'), "GATTACA"}, {"GATTACA", std::string(2000, 'T')},
  };
  for (const auto &Case : Cases)
    AllKernelsAgree(Case.A, Case.B, AP, "edge case");
}

TEST(VectorKernels, Real16SPairs) {
  AlnParams AP = DefaultParams();
  const char *Files[] = {"species-100.fa", "species-1000-mixedcase.fa"};
  for (const char *File : Files) {
    std::vector<align_test::FastaRecord> Recs =
        align_test::LoadFasta(testing_support::DataPath(File));
    ASSERT_GE(Recs.size(), 50u) << File;
    Lcg Rng(4242);
    for (unsigned k = 0; k < 10; ++k) {
      unsigned a = Rng.Below(unsigned(Recs.size()));
      unsigned b = Rng.Below(unsigned(Recs.size()));
      const std::string &A = Recs[a].Seq;
      std::string B = Recs[b].Seq;
      std::string Replay = std::string(File) + " records " + std::to_string(a) +
                           ", " + std::to_string(b);
      if (k % 2 == 1) {  // a chimera against its first parent
        B = A.substr(0, A.size() / 2) + B.substr(B.size() / 2);
        Replay += " (chimera of both against the first)";
        if (!AllKernelsAgree(B, A, AP, Replay)) return;
      } else if (!AllKernelsAgree(A, B, AP, Replay)) {
        return;
      }
    }
  }
}

// Gap scores given directly (the matrix stays the default one).
TEST(VectorKernels, OtherGapScores) {
  AlnParams Base = DefaultParams();
  struct Case {
    const char *Name;
    float Open, Ext, EndOpen, EndExt;
    bool Exact;
  } Cases[] = {
      {"type 2", -3, -1, -3, -1, true},
      {"cheap inner gaps", -1, -0.5f, -4, -2, true},
      {"free end gaps", -10, -1, 0, 0, true},
      {"opening cheaper than extending", -0.5f, -2, -0.5f, -1, true},
      {"largest exact gap", -500, -1, -0.5f, -0.5f, true},
      {"gap too large", -500.5f, -1, -0.5f, -0.5f, false},
      {"quarter gap", -10, -0.25f, -0.5f, -0.5f, false},
      {"positive gap", -10, 0.5f, -0.5f, -0.5f, false},
      {"not a number", -10, std::nanf(""), -0.5f, -0.5f, false},
  };
  Lcg Rng(9);
  for (const Case &C : Cases) {
    AlnParams AP = Base;
    AP.SetPenalties(Base.SubstMx, C.Open, C.Ext, C.EndOpen, C.EndExt);
    EXPECT_EQ(ViterbiSimdIsExact("ACGT", 4, "ACG", 3, AP), C.Exact) << C.Name;
    for (unsigned k = 0; k < 20; ++k) {
      std::string A = RandomSeq(Rng, 1 + Rng.Below(90), "ACGTN");
      std::string B = Mutate(Rng, A, "ACGTN");
      if (B.empty()) B = "T";
      if (!AllKernelsAgree(A, B, AP, C.Name)) return;
    }
  }
  // The twelve scores one by one: each must be checked.
  float AlnParams::*Fields[] = {
      &AlnParams::OpenA,  &AlnParams::OpenB,  &AlnParams::ExtA,
      &AlnParams::ExtB,   &AlnParams::LOpenA, &AlnParams::LOpenB,
      &AlnParams::ROpenA, &AlnParams::ROpenB, &AlnParams::LExtA,
      &AlnParams::LExtB,  &AlnParams::RExtA,  &AlnParams::RExtB};
  for (unsigned f = 0; f < 12; ++f) {
    AlnParams AP = Base;
    AP.*Fields[f] = -0.75f;
    EXPECT_FALSE(ViterbiSimdIsExact("ACGT", 4, "ACG", 3, AP)) << "field " << f;
    AP.*Fields[f] = -1.5f;
    EXPECT_TRUE(ViterbiSimdIsExact("ACGT", 4, "ACG", 3, AP)) << "field " << f;
    std::string A = RandomSeq(Rng, 1 + Rng.Below(70), "ACGT");
    AllKernelsAgree(A, Mutate(Rng, A, "ACGT") + "A", AP, "field " + std::to_string(f));
  }
}

// A substitution matrix of the test's own: letter x against y scores
// Score(x, y) for every byte pair.
class OwnMatrix {
 public:
  template <class F>
  explicit OwnMatrix(F Score) : m_Cells(256 * 256), m_Rows(256) {
    for (unsigned x = 0; x < 256; ++x) {
      m_Rows[x] = &m_Cells[x * 256];
      for (unsigned y = 0; y < 256; ++y) m_Rows[x][y] = Score(x, y);
    }
  }
  float **Rows() { return m_Rows.data(); }

 private:
  std::vector<float> m_Cells;
  std::vector<float *> m_Rows;
};

TEST(VectorKernels, OtherSubstitutionMatrices) {
  AlnParams Base = DefaultParams();
  // Each letter its own class: 'a' + k against 'a' + m scores (k - m) / 2.
  OwnMatrix Graded([](unsigned x, unsigned y) { return (float(x) - float(y)) * 0.5f; });
  OwnMatrix Tenths([](unsigned x, unsigned y) { return x == y ? 1.0f : -0.3f; });
  OwnMatrix Large([](unsigned x, unsigned y) { return x == y ? 500.0f : -500.0f; });
  OwnMatrix TooLarge([](unsigned x, unsigned y) { return x == y ? 500.5f : -1.0f; });
  const struct {
    const char *Name;
    float **Mx;
    std::string Letters;
    bool Exact;
  } Cases[] = {
      {"7 classes (a full 8 x 8 table)", Graded.Rows(), "abcdefg", true},
      {"8 classes (no room in 64 entries)", Graded.Rows(), "abcdefgh", true},
      {"16 classes", Graded.Rows(), "abcdefghijklmnop", true},
      {"17 classes", Graded.Rows(), "abcdefghijklmnopq", false},
      {"tenths", Tenths.Rows(), "ACGT", false},
      {"largest exact score", Large.Rows(), "AC", true},
      {"score too large", TooLarge.Rows(), "AC", false},
  };
  Lcg Rng(31);
  for (const auto &Case : Cases) {
    AlnParams AP = Base;
    AP.SubstMx = Case.Mx;
    EXPECT_EQ(ViterbiSimdIsExact(Case.Letters.data(), unsigned(Case.Letters.size()),
                                 Case.Letters.data(), unsigned(Case.Letters.size()), AP),
              Case.Exact)
        << Case.Name;
    for (unsigned k = 0; k < 10; ++k) {
      std::string A = Case.Letters + RandomSeq(Rng, Rng.Below(60), Case.Letters);
      std::string B = Mutate(Rng, A, Case.Letters) + Case.Letters;
      if (!AllKernelsAgree(A, B, AP, Case.Name)) return;
    }
  }
}

// What the anti-diagonal kernels' tables hold: words, (classes of A + 1) x
// (classes of B + 1) <= 64; bytes, classes of A x classes of B <= 32 (one
// shuffle up to 16), classes that score 0 throughout left out, and every
// doubled score within a signed byte. A pair
// that does not fit goes to the row kernel; each case runs every kernel.
TEST(VectorKernels, AntiDiagonalTableLimits) {
  AlnParams Base = DefaultParams();
  OwnMatrix Graded([](unsigned x, unsigned y) { return (float(x) - float(y)) * 0.5f; });
  OwnMatrix ByteEdge([](unsigned x, unsigned y) { return x == y ? 63.5f : -64.0f; });
  OwnMatrix PastHigh([](unsigned x, unsigned y) { return x == y ? 64.0f : -64.0f; });
  OwnMatrix PastLow([](unsigned x, unsigned y) { return x == y ? 63.5f : -64.5f; });
  const struct {
    const char *Name;
    float **Mx;  // null: the default scores
    std::string LettersA, LettersB;
    bool Words, Bytes, TwoByteTables;
  } Cases[] = {
      {"ACGT", nullptr, "ACGT", "ACGT", true, true, false},
      {"ACGTN and ambiguity codes: no entries", nullptr, "ACGTNRYKMSW", "ACGTNRYKMSW",
       true, true, false},
      {"only letters that score 0", nullptr, "NRY", "ACGTN", true, true, false},
      {"lower case the same classes", nullptr, "ACGTacgt", "ACGTacgt", true, true, false},
      {"4 x 4 classes", Graded.Rows(), "abcd", "abcd", true, true, false},
      {"4 x 5 classes", Graded.Rows(), "abcd", "abcde", true, true, true},
      {"4 x 8 classes", Graded.Rows(), "abcd", "abcdefgh", true, true, true},
      {"3 x 11 classes", Graded.Rows(), "abc", "abcdefghijk", true, false, false},
      {"5 x 7 classes", Graded.Rows(), "abcde", "abcdefg", true, false, false},
      {"7 x 7 classes", Graded.Rows(), "abcdefg", "abcdefg", true, false, false},
      {"7 x 8 classes", Graded.Rows(), "abcdefg", "abcdefgh", false, false, false},
      {"scores 127 and -128 doubled", ByteEdge.Rows(), "AC", "AC", true, true, false},
      {"score 128 doubled", PastHigh.Rows(), "AC", "AC", true, false, false},
      {"score -129 doubled", PastLow.Rows(), "AC", "AC", true, false, false},
  };
  Lcg Rng(53);
  for (const auto &Case : Cases) {
    AlnParams AP = Base;
    if (Case.Mx != nullptr) AP.SubstMx = Case.Mx;
    const std::string &A = Case.LettersA, &B = Case.LettersB;
    ViterbiDiagPlan Plan;
    EXPECT_EQ(PlanViterbiDiag(DefaultAlignWorkspace(), A.data(), unsigned(A.size()),
                              B.data(), unsigned(B.size()), AP, kDiagForm32,
                              kDiagLanes * kDiagMaxVectors, Plan),
              Case.Words)
        << Case.Name;
    EXPECT_EQ(PlanViterbiDiag(DefaultAlignWorkspace(), A.data(), unsigned(A.size()),
                              B.data(), unsigned(B.size()), AP, kDiagForm16,
                              kDiagLanes, Plan),
              Case.Bytes)
        << Case.Name;
    if (Case.Bytes) {
      EXPECT_EQ(Plan.TwoByteTables, Case.TwoByteTables) << Case.Name;
    }
    for (unsigned k = 0; k < 6; ++k) {
      std::string SeqA = A + RandomSeq(Rng, Rng.Below(k == 0 ? 300 : 70), A);
      std::string SeqB = B + RandomSeq(Rng, Rng.Below(k == 0 ? 300 : 70), B);
      if (k % 2 == 1) SeqB = Mutate(Rng, SeqA, A) + B;
      if (!AllKernelsAgree(SeqA, SeqB, AP, std::string(Case.Name) + " pair " +
                                               std::to_string(k)))
        return;
    }
  }
}

// Random score sets: the twelve gap scores each a half-integer in [-20, 0]
// (now and then a quarter, which forces the fallback), and a matrix with
// random half-integer match and mismatch scores for ACGT (N scores 0).
TEST(VectorKernels, RandomScoreSets) {
  AlnParams Base = DefaultParams();
  float AlnParams::*Fields[] = {
      &AlnParams::OpenA,  &AlnParams::OpenB,  &AlnParams::ExtA,
      &AlnParams::ExtB,   &AlnParams::LOpenA, &AlnParams::LOpenB,
      &AlnParams::ROpenA, &AlnParams::ROpenB, &AlnParams::LExtA,
      &AlnParams::LExtB,  &AlnParams::RExtA,  &AlnParams::RExtB};
  const unsigned kSets = 150, kPairsPerSet = 8;
  unsigned ExactPairs = 0;  // pairs the vector programme runs itself
  for (unsigned Seed = 1; Seed <= kSets; ++Seed) {
    Lcg Rng(1000 + Seed);
    AlnParams AP = Base;
    for (auto Field : Fields)
      AP.*Field = (Rng.Below(60) == 0) ? -0.25f : -0.5f * float(Rng.Below(41));
    float Match = 0.5f * float(1 + Rng.Below(8));
    float Mismatch = -0.5f * float(1 + Rng.Below(12));
    OwnMatrix Mx([&](unsigned x, unsigned y) {
      const char *Nuc = "ACGT";
      if (!strchr(Nuc, int(x)) || !strchr(Nuc, int(y)) || x == 0 || y == 0) return 0.0f;
      return x == y ? Match : Mismatch;
    });
    AP.SubstMx = Mx.Rows();
    std::string Replay = "score set " + std::to_string(Seed);
    for (unsigned k = 0; k < kPairsPerSet; ++k) {
      std::string A = RandomSeq(Rng, 1 + Rng.Below(k == 0 ? 300 : 70), "ACGTN");
      std::string B = Rng.Below(3) == 0 ? RandomSeq(Rng, 1 + Rng.Below(70), "ACGTN")
                                        : Mutate(Rng, A, "ACGTN");
      if (B.empty()) B = "A";
      ExactPairs += ViterbiSimdIsExact(A.data(), unsigned(A.size()), B.data(),
                                       unsigned(B.size()), AP);
      if (!AllKernelsAgree(A, B, AP, Replay + " pair " + std::to_string(k))) return;
    }
  }
  EXPECT_GT(ExactPairs, kSets * kPairsPerSet * 3 / 4);
}

// With the default scores, doubled: left-end gaps cost 1 per letter, a
// mismatch 4, a gap opening 20 and an inner extension 2, so the values fit
// while max(LA, LB) + 4 min(LA, LB) + 2 x 20 + 32 x 2 <= 32000 for letters
// that can mismatch.
TEST(VectorKernels, DeclineBoundaryOfLengths) {
  AlnParams AP = DefaultParams();
  Lcg Rng(5);
  const struct {
    unsigned LA, LB;
    // Align: also run the kernels. Not for the thin cases: the traceback
    // matrix is square, 1 GB for 31,893 letters.
    bool Exact, Align;
  } Cases[] = {
      {6379, 6379, true, true},   {6380, 6379, true, false},
      {6380, 6380, false, true},  {6381, 6379, false, false},
      {6379, 6381, false, false}, {31892, 1, true, false},
      {31893, 1, false, false},   {1, 31893, false, false},
  };
  for (const auto &Case : Cases) {
    std::string A = RandomSeq(Rng, Case.LA, "ACGT");
    std::string B = RandomSeq(Rng, Case.LB, "ACGT");
    std::string Replay = "lengths " + std::to_string(Case.LA) + "x" + std::to_string(Case.LB);
    EXPECT_EQ(ViterbiSimdIsExact(A.data(), Case.LA, B.data(), Case.LB, AP), Case.Exact)
        << Replay;
    if (Case.Align) AllKernelsAgree(A, B, AP, Replay);
  }
  // Without mismatching letters: the end gaps bound the lowest values
  // (N + 104 <= 32000) and the matches the highest (2 n + 64 + 20 <= 32000).
  std::string A(31897, 'A'), B(15959, 'a');
  EXPECT_TRUE(ViterbiSimdIsExact(A.data(), 31896, B.data(), 100, AP));
  EXPECT_FALSE(ViterbiSimdIsExact(A.data(), 31897, B.data(), 100, AP));
  EXPECT_TRUE(ViterbiSimdIsExact(A.data(), 15959, B.data(), 15958, AP));
  EXPECT_FALSE(ViterbiSimdIsExact(A.data(), 15959, B.data(), 15959, AP));
}

// Each score set has a matrix of its own, so every set is checked here, in
// one process, each against the reference with its own scores.
TEST(VectorKernels, MatchAndMismatchScores) {
  const struct {
    AlignScores Scores;
    bool Exact;
  } Cases[] = {
      {{2.0f, -3.0f}, true},   {{1.5f, -2.5f}, true},   {{0.3f, -2.0f}, false},
      {{1.0f, -0.25f}, false}, {{600.0f, -2.0f}, false},
  };
  for (const auto &Case : Cases) {
    const std::string Scores = "match " + std::to_string(Case.Scores.Match) +
                               " mismatch " +
                               std::to_string(Case.Scores.Mismatch);
    AlnParams AP;
    AP.Init(true, Case.Scores);
    EXPECT_EQ(ViterbiSimdIsExact("ACGTN", 5, "ACGTN", 5, AP), Case.Exact)
        << Scores;
    Lcg Rng(11);
    for (unsigned k = 0; k < 60; ++k) {
      std::string A = RandomSeq(Rng, 1 + Rng.Below(k % 10 == 0 ? 600 : 80),
                                "ACGTacgtNU");
      std::string B = Mutate(Rng, A, "ACGTacgtNU") + "C";
      if (!AllKernelsAgree(A, B, AP, Scores + ", pair " + std::to_string(k)))
        break;
    }
  }
}

}  // namespace
