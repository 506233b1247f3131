// The aligner against an independent full-matrix oracle and an independent
// path re-scorer, on seeded random pairs and on real 16S pairs. A failure
// names the seed or the records needed to replay it.
#include <gtest/gtest.h>

#include <string>

#include "align/align.h"
#include "align_test_helpers.h"
#include "support/test_files.h"

namespace {

using align_test::AlignToPath;
using align_test::DefaultParams;
using align_test::Lcg;
using align_test::OracleAlign;
using align_test::RescorePath;

// Mostly nucleotides, with some lower case and N so the table's cases are
// exercised too.
const char kLetters[] = "ACGTACGTACGTACGTacgtNu";

std::string RandomSeq(Lcg &Rng, unsigned L) {
  std::string S(L, 'A');
  for (char &c : S) c = kLetters[Rng.Below(sizeof(kLetters) - 1)];
  return S;
}

// B derived from A by substitutions, insertions and deletions, so that the
// pair has real gaps inside and at the ends.
std::string Mutate(Lcg &Rng, const std::string &A) {
  std::string B;
  unsigned Rate = 3 + Rng.Below(20);  // one event per Rate letters
  for (char c : A) {
    switch (Rng.Below(Rate)) {
      case 0: B += kLetters[Rng.Below(sizeof(kLetters) - 1)]; break;
      case 1: break;
      case 2: B += RandomSeq(Rng, 1 + Rng.Below(6)); B += c; break;
      default: B += c;
    }
  }
  if (Rng.Below(3) == 0) B = RandomSeq(Rng, Rng.Below(12)) + B;
  if (Rng.Below(3) == 0) B += RandomSeq(Rng, Rng.Below(12));
  return B;
}

void CheckPair(const std::string &A, const std::string &B,
               const AlnParams &AP, const std::string &Replay) {
  SCOPED_TRACE(Replay);
  float Score = 0;
  std::string Path = AlignToPath(A, B, AP, Score);
  float Rescored = 0;
  std::string Why;
  ASSERT_TRUE(RescorePath(A, B, Path, AP, Rescored, Why)) << Why;
  EXPECT_EQ(Rescored, Score);
  align_test::OracleResult Oracle = OracleAlign(A, B, AP);
  EXPECT_EQ(Path, Oracle.Path);
  EXPECT_EQ(Score, Oracle.Score);
}

TEST(GlobalAlignmentProperty, SeededRandomPairsMatchOracle) {
  AlnParams AP = DefaultParams();
  const unsigned kPairs = 3000;
  for (unsigned Seed = 1; Seed <= kPairs; ++Seed) {
    Lcg Rng(Seed);
    std::string A = RandomSeq(Rng, 1 + Rng.Below(Seed % 10 == 0 ? 400 : 60));
    std::string B = Rng.Below(4) == 0 ? RandomSeq(Rng, 1 + Rng.Below(60))
                                      : Mutate(Rng, A);
    if (B.empty()) B = "A";
    CheckPair(A, B, AP, "seed " + std::to_string(Seed));
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

TEST(GlobalAlignmentProperty, HomopolymersAndTiesMatchOracle) {
  AlnParams AP = DefaultParams();
  const struct {
    std::string A, B;
  } Cases[] = {
      {"AAAAAAAAAA", "AAAAA"}, {"AAAAA", "AAAAAAAAAA"},
      {"ACACACACAC", "CACACACA"}, {"NNNNNNNN", "ACGTACGTAC"},
      {"A", "CCCCCCCCCCCCCCCC"}, {"GGGGGGGGGGGGGGGGGGGG", "T"},
      {"ACGTACGTACGT", "TGCATGCATGCA"}, {"AT", "TA"},
  };
  for (const auto &Case : Cases) CheckPair(Case.A, Case.B, AP, Case.A + " / " + Case.B);
}

TEST(GlobalAlignmentProperty, Real16SPairsMatchOracle) {
  AlnParams AP = DefaultParams();
  std::vector<align_test::FastaRecord> Recs =
      align_test::LoadFasta(testing_support::DataPath("species-100.fa"));
  ASSERT_GE(Recs.size(), 40u);
  Lcg Rng(2024);
  const unsigned kPairs = 12;
  for (unsigned k = 0; k < kPairs; ++k) {
    unsigned a = Rng.Below(unsigned(Recs.size()));
    unsigned b = Rng.Below(unsigned(Recs.size()));
    const std::string &A = Recs[a].Seq;
    std::string B = Recs[b].Seq;
    std::string Replay = "records " + std::to_string(a) + ", " + std::to_string(b);
    if (k % 3 == 1) {
      // Chimera-like: first half of one, second half of the other.
      B = A.substr(0, A.size() / 2) + B.substr(B.size() / 2);
      Replay += " (chimera)";
    }
    CheckPair(A, B, AP, Replay);
  }
}

}  // namespace
