/*
 * Tests the chimera-candidate pipeline, from the pure helpers MergeSegs and PathIdentity through
 * abundance drawing, planning, scoring and commit. A candidate is first planned, which fixes its
 * outcome and chimera abundance. Only a plan still marked kPlanned is scored against the species.
 * Commit then writes into a CommitTarget, which holds the output DB, the abundances, the chimera
 * number, the run counters and an optional sink for records. Several tests count how many
 * generator outputs a step consumes by reseeding, replaying that many Random32 calls and comparing
 * RandomState.
 */
#include "sim/candidate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "align/align_workspace.h"
#include "sim/sim_params.h"
#include "sim_fixture.h"
#include "support/test_files.h"
#include "util/log.h"
#include "util/random.h"

namespace {

// Renders each segment as (SpecIndex,ChPos,SpecPos,Length), so whole segment lists compare as one
// string; an empty list gives "".
std::string SegsText(const std::vector<Seg> &Segs) {
  std::string Text;
  for (const Seg &S : Segs)
    Text += "(" + std::to_string(S.SpecIndex) + "," + std::to_string(S.ChPos) +
            "," + std::to_string(S.SpecPos) + "," + std::to_string(S.Length) +
            ")";
  return Text;
}

// Two neighbours merge only when they share a species and both ChPos and SpecPos continue exactly
// where the first ends, as (0,0,0,10)+(0,10,10,10) gives (0,0,0,20). A merged result is not merged
// again with the next segment, so three contiguous segments leave two. A species change or a
// one-letter SpecPos gap (11 instead of 10) keeps them apart.
TEST(MergeSegs, PairwiseOnePass) {
  struct Case {
    std::vector<Seg> In;
    const char *Expected;
  } const cases[] = {
      {{{0, 0, 0, 10}, {0, 10, 10, 10}}, "(0,0,0,20)"},
      {{{0, 0, 0, 10}, {0, 10, 10, 10}, {0, 20, 20, 5}}, "(0,0,0,20)(0,20,20,5)"},
      {{{0, 0, 0, 10}, {1, 10, 10, 10}}, "(0,0,0,10)(1,10,10,10)"},
      {{{0, 0, 0, 10}, {0, 10, 11, 10}}, "(0,0,0,10)(0,10,11,10)"},
      {{{2, 0, 5, 10}}, "(2,0,5,10)"},
      {{}, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(SegsText(MergeSegs(c.In)), c.Expected);
}

// Matching ignores case, and letters outside the identity alphabet drop their column from the
// denominator. For example, ACXT against ACGT gives 3 matches over 4-1 columns, which is 1.0. DMMM
// skips A's first letter and then compares C/A, G/G and T/T, giving 2 of 3. An empty path or a
// zero denominator yields 0.
TEST(PathIdentity, Table) {
  struct Case {
    const char *A, *B, *Path;
    double Expected;
  } const cases[] = {
      {"ACGU", "ACGT", "MMMM", 1.0},  // U against T is bad and leaves the denominator
      {"ACGT", "ACGT", "", 0.0},
      {"ACGT", "AGT", "DMMM", 2.0 / 3.0},
      {"acgt", "ACGT", "MMMM", 1.0},
      {"ACXT", "ACGT", "MMMM", 1.0},  // X is bad: 3 of 4 - 1
      {"NNNN", "ACGT", "MMMM", 0.0},
      {"UU", "UU", "MM", 0.0},  // every column bad: m - bad is 0
      {"AC", "CA", "IMD", 0.5},
      {"ACGT", "ACGT", "M?MMM", 1.0},  // other characters are skipped
  };
  for (const Case &c : cases)
    EXPECT_DOUBLE_EQ(PathIdentity(c.A, c.B, c.Path), c.Expected)
        << c.A << " " << c.B << " " << c.Path;
}

// The word length and the log a test changes are put back after it, whether
// it passed or not.
class CandidateTest : public ::testing::Test {
 protected:
  // Planning and scoring use a 10-letter word, matching the 10 letters SharedWordPair copies; the
  // value is saved first so TearDown can restore it.
  void SetUp() override {
    SavedWordLength = g_WordLength;
    g_WordLength = 10;
  }
  void TearDown() override {
    g_WordLength = SavedWordLength;
    // Closes any log a test opened through SetLogStream, so later tests do not write into a stale
    // file, then clears the stream.
    if (GetLogStream() != nullptr) fclose(GetLogStream());
    SetLogStream(nullptr);
  }
  unsigned SavedWordLength = 0;
};

// Builds abundance parameters with only the fixed chimera abundance and the noise percent set;
// every other field keeps its default.
AbundanceParams ChimeraAbundanceOf(double Fixed, unsigned NoisePct) {
  AbundanceParams A;
  A.FixedChimera = Fixed;
  A.NoisePct = NoisePct;
  return A;
}

using ChimeraAbundanceTest = CandidateTest;

// A fixed abundance is returned as given, ignoring the parents and the factor. Without noise the
// result is A1*A2*Factor, so 3*5*0.25 = 3.75, and neither case touches the generator.
TEST_F(ChimeraAbundanceTest, FixedAbundanceDrawsNothing) {
  SeedRandom(3);
  const RandomState Before = GetRandomState();
  EXPECT_EQ(ChimeraAbundance(ChimeraAbundanceOf(7.5, 0), 10.0f, 20.0f, 0.5f),
            7.5f);
  EXPECT_TRUE(GetRandomState() == Before) << "no draw with --mivra_chab";

  EXPECT_EQ(ChimeraAbundance(AbundanceParams(), 3.0f, 5.0f, 0.25f), 3.75f);
  EXPECT_TRUE(GetRandomState() == Before) << "no draw without noise";
}

// Seed -> abundance rows, pinned from the generator: the sign draw comes
// first, then the size draw.
TEST_F(ChimeraAbundanceTest, NoiseRowsPerSeed) {
  struct Row {
    unsigned NoisePct;
    uint32_t Seed;
    float A1, A2, Factor;
    float Expected;
  } const rows[] = {
      {1, 3, 3.0f, 5.0f, 0.25f, 3.75f},  // d is always 0: noise 1, two draws
      {100, 0, 1.0f, 1.0f, 1.0f, 0.209999979f},  // r1 odd, r2 % 100 = 79
      {100, 1, 1.0f, 1.0f, 1.0f, 0.50999999f},
      {100, 4, 1.0f, 1.0f, 1.0f, 1.08000004f},  // r1 even, r2 % 100 = 8
      {100, 5, 1.0f, 1.0f, 1.0f, 1.55999994f},
      {100, 6, 1.0f, 1.0f, 1.0f, 0.0400000215f},  // near the low end
      {30, 5, 2.0f, 3.0f, 0.5f, 3.17999983f},  // r1 even, r2 % 30 = 6
  };
  // Each row checks base*(1 ± (r2 % NoisePct)/100), with the sign taken from r1's parity. For
  // example, base 2*3*0.5 = 3 with r1 even and r2 % 30 = 6 gives 3*1.06 = 3.18. With noise 1 the
  // remainder is always 0, yet both draws still happen.
  for (const Row &r : rows) {
    SeedRandom(r.Seed);
    EXPECT_EQ(ChimeraAbundance(ChimeraAbundanceOf(0.0, r.NoisePct), r.A1, r.A2,
                               r.Factor),
              r.Expected)
        << "noise " << r.NoisePct << " seed " << r.Seed;
    // Reseeding and making exactly two Random32 calls must reproduce the state left by
    // ChimeraAbundance, which pins the draw count at two.
    const RandomState After = GetRandomState();
    SeedRandom(r.Seed);
    Random32();
    Random32();
    EXPECT_TRUE(GetRandomState() == After) << "two draws for the noise";
  }
}

// Two species sharing the word at 40..49.
std::vector<std::string> SharedWordPair(unsigned Seed) {
  // Two unrelated 100-letter sequences; Y then receives X[40..49], so both species hold the same
  // word at position 40.
  std::string X = RandomLetters(100, Seed), Y = RandomLetters(100, Seed + 1);
  std::copy(X.begin() + 40, X.begin() + 50, Y.begin() + 40);
  return {X, Y};
}

// Fills in both word occurrences directly and calls PlanCandidate with factor 1.0. This skips the
// random word and occurrence picks that PlanAttempt makes, so tests choose the exact positions.
CandidatePlan PlanFor(const SeqDB &DB, const std::vector<float> &Abs,
                      unsigned Seq1, unsigned Pos1, unsigned Seq2,
                      unsigned Pos2,
                      const AbundanceParams &Abundance = AbundanceParams()) {
  CandidatePlan Plan;
  Plan.P1 = WordInfo{Seq1, Pos1, nullptr};
  Plan.P2 = WordInfo{Seq2, Pos2, nullptr};
  PlanCandidate(Abundance, DB, Abs, 1.0f, Plan);
  return Plan;
}

// An iteration of the fixture's run: its output and a sink that keeps every
// record.
struct CommitBench {
  // Chimera number for the bench; a join labels the chimera with the current value and then
  // increments it.
  unsigned Chix = 0;
  SeqDB Out;
  std::vector<float> OutAbs;
  std::vector<CommittedChimera> Records;
  // Captures this, so a copy of the bench would still push into the original's Records; the bench
  // is only used in place.
  ChimeraSink Sink = [this](const CommittedChimera &R) { Records.push_back(R); };
  CommitTarget Target;
  AlignWorkspace WS;

  CommitBench(SpeciesFixture &F, const SeqDB &In,
              const std::vector<float> &InAbs) {
    Out.Init(true);
    Target.Run = &F.Run;
    // The iteration number is copied into every committed record.
    Target.Iter = 2;
    Target.Chix = &Chix;
    Target.InDB = &In;
    Target.InAbs = &InAbs;
    Target.OutDB = &Out;
    Target.OutAbs = &OutAbs;
    Target.Sink = &Sink;
  }
  // Plans that were already rejected commit without a score, so their rejection counters still
  // advance. Planned ones are scored first against the run's species with the run's scores,
  // reusing WS.
  CandidateOutcome Commit(uint64_t Serial, const CandidatePlan &Plan) {
    if (Plan.Outcome != CandidateOutcome::kPlanned)
      return CommitCandidate(Serial, Plan, nullptr, Target);
    const ScoredCandidate Scored =
        ScoreCandidate(Plan, *Target.InDB, *Target.Run->Species,
                       Target.Run->Params->Scores, WS);
    return CommitCandidate(Serial, Plan, &Scored, Target);
  }
};

// The parent abundances 1 and 2 with factor 1 give ChAb 2. The crossover falls 6 letters into the
// word at 40, so the chimera takes sp0 for 0..45 and sp1 for 46..99, with inclusive ends in
// SegsText.
TEST_F(CandidateTest, JoinedCandidateAndItsRecord) {
  const std::vector<std::string> Seqs = SharedWordPair(11);
  SpeciesFixture F(Seqs);
  const std::vector<float> Abs = {1.0f, 2.0f};
  const CandidatePlan Plan = PlanFor(F.DB, Abs, 0, 40, 1, 40);
  ASSERT_EQ(Plan.Outcome, CandidateOutcome::kPlanned);
  EXPECT_EQ(Plan.ChAb, 2.0f);

  AlignWorkspace WS;
  const ScoredCandidate S = ScoreCandidate(Plan, F.DB, F.DB, AlignScores(), WS);
  ASSERT_FALSE(S.RepeatedSegment);
  EXPECT_EQ(S.Seq, Seqs[0].substr(0, 46) + Seqs[1].substr(46));
  EXPECT_EQ(SegsText(S.Segs), "(0,0,0,46)(1,46,46,54)");
  EXPECT_EQ(S.SegsText, "sp0:0-45/sp1:46-99");
  ASSERT_EQ(S.Pct.size(), 2u);
  EXPECT_EQ(S.Top, float(std::max(S.Pct[0], S.Pct[1])));
  EXPECT_EQ(S.TopSpecies, S.Pct[1] > S.Pct[0] ? 1u : 0u);
  EXPECT_GT(S.Top, 50.0f);
  EXPECT_LT(S.Top, 100.0f);

  CommitBench B(F, F.DB, Abs);
  B.Chix = 5;
  // Commit labels the chimera with the number before incrementing it (5, then 6). It appends the
  // chimera and its abundance to the output, marks both species as parents, and hands the sink a
  // record that echoes the serial, the plan and the score.
  ASSERT_EQ(CommitCandidate(17, Plan, &S, B.Target), CandidateOutcome::kJoined);
  EXPECT_EQ(B.Chix, 6u);
  ASSERT_EQ(B.Out.GetSeqCount(), 1u);
  const std::string Label = B.Out.GetLabel(0);
  EXPECT_EQ(Label.rfind("ch5/ab=2/sp0:0-45/sp1:46-99/N=2/top=sp", 0), 0u) << Label;
  EXPECT_EQ(B.OutAbs, std::vector<float>{2.0f});
  EXPECT_TRUE(F.Run.IsParent[0] && F.Run.IsParent[1]);

  ASSERT_EQ(B.Records.size(), 1u);
  const CommittedChimera &R = B.Records[0];
  EXPECT_EQ(R.Serial, 17u);
  EXPECT_EQ(R.Iter, 2u);
  EXPECT_EQ(R.Chix, 5u);
  EXPECT_EQ(R.Label, Label);
  EXPECT_EQ(R.Seq, S.Seq);
  EXPECT_EQ(R.P1.SeqIndex, 0u);
  EXPECT_EQ(R.P2.Pos, 40u);
  EXPECT_EQ(R.Label1, "sp0/ab=1/name=S0");
  EXPECT_EQ(R.Label2, "sp1/ab=1/name=S1");
  EXPECT_EQ(R.Word, Seqs[0].substr(40, 10));
  EXPECT_EQ(SegsText(R.Segs), SegsText(S.Segs));
  EXPECT_EQ(R.Identities, S.Pct);
  EXPECT_EQ(R.Top, S.Top);
  EXPECT_EQ(R.ChAb, 2.0f);
  EXPECT_EQ(R.Destination, ChimeraDestination::kJoined);
}

// Scoring gives the same answer with a wrong global word length and a log
// open, and leaves the log and the generator alone. Its identities follow
// the scores it is given: dearer mismatches change them, and each score set
// keeps its own answer when the two are used in turn.
TEST_F(CandidateTest, ScoringReadsOnlyItsArguments) {
  // Normal is computed before the global word length is broken and the log is opened, so any
  // dependence on that state would show up as a difference in Again.
  SpeciesFixture F(SharedWordPair(61));
  const std::vector<float> Abs = {1.0f, 1.0f};
  const CandidatePlan Plan = PlanFor(F.DB, Abs, 1, 40, 0, 40);
  AlignWorkspace WS;
  const AlignScores Default, DearMismatch{1.0f, -25.0f};
  const ScoredCandidate Normal =
      ScoreCandidate(Plan, F.DB, F.DB, Default, WS);

  const std::string LogPath = testing_support::MakeTempDir() + "/run.log";
  SetLogStream(fopen(LogPath.c_str(), "w"));
  g_WordLength = 3;
  SeedRandom(4);
  const RandomState Before = GetRandomState();
  const ScoredCandidate Dear =
      ScoreCandidate(Plan, F.DB, F.DB, DearMismatch, WS);
  const ScoredCandidate Again = ScoreCandidate(Plan, F.DB, F.DB, Default, WS);
  EXPECT_EQ(Again.Seq, Normal.Seq);
  EXPECT_EQ(Again.SegsText, Normal.SegsText);
  EXPECT_EQ(Again.Pct, Normal.Pct);
  EXPECT_EQ(Again.Top, Normal.Top);
  EXPECT_EQ(Dear.Seq, Normal.Seq);
  EXPECT_NE(Dear.Pct, Normal.Pct) << "the scores decide the alignments";
  // Repeating the dear score set after a default run gives the same identities, so nothing carries
  // over in WS from one call to the next.
  EXPECT_EQ(ScoreCandidate(Plan, F.DB, F.DB, DearMismatch, WS).Pct, Dear.Pct);
  EXPECT_TRUE(GetRandomState() == Before);
  fflush(GetLogStream());
  EXPECT_EQ(testing_support::ReadFile(LogPath), "");
}

// The log lines of a candidate come out at commit, in the order the
// evaluation used to write them: Query, one Div per segment, the trace row.
TEST_F(CandidateTest, CommitWritesQueryDivAndTraceLines) {
  // The word length is reset to 10 after the bench is built, because the plan and its scoring
  // depend on the shared 10-letter word.
  SpeciesFixture F(SharedWordPair(11));
  const std::vector<float> Abs = {1.0f, 2.0f};
  const std::string LogPath = testing_support::MakeTempDir() + "/run.log";
  SetLogStream(fopen(LogPath.c_str(), "w"));
  CommitBench B(F, F.DB, Abs);
  g_WordLength = 10;
  const CandidatePlan Plan = PlanFor(F.DB, Abs, 0, 40, 1, 40);
  ASSERT_EQ(B.Commit(0, Plan), CandidateOutcome::kJoined);
  const CommittedChimera &R = B.Records.at(0);
  // Each Div line prints the identity against one species with %6.1f, in species order, followed
  // by that species' label.
  char Div[2][128];
  for (int i = 0; i < 2; ++i)
    snprintf(Div[i], sizeof Div[i], "  Div %6.1f%%  sp%d/ab=1/name=S%d\n",
             R.Identities[i], i, i);
  const std::string Log = testing_support::ReadFile(LogPath);
  const std::string Expected = std::string(" Query ch0/ab=2/sp0:0-45/sp1:46-99\n") +
                               Div[0] + Div[1] + "   2      0      sp0      sp1";
  EXPECT_EQ(Log.substr(0, Expected.size()), Expected);
  // The full chimera label is written later on its own line, indented by two spaces.
  EXPECT_NE(Log.find("  " + R.Label + "\n"), std::string::npos) << Log;
}

// Y repeats X's first 60 letters two places later, so the shared word sits at 40 in X and at 42 in
// Y. The rejection is counted, sends no record and leaves the chimera number unchanged.
TEST_F(CandidateTest, RepeatedSegmentIsRejected) {
  std::string X = RandomLetters(100, 21);
  std::string Y = "GG" + X.substr(0, 60) + RandomLetters(38, 22);
  SpeciesFixture F({X, Y});
  const std::vector<float> Abs = {1.0f, 1.0f};
  CommitBench B(F, F.DB, Abs);
  EXPECT_EQ(B.Commit(0, PlanFor(F.DB, Abs, 0, 40, 1, 42)),
            CandidateOutcome::kSameSegment);
  EXPECT_EQ(F.Run.Counters.SameSegRejectCount, 1u);
  EXPECT_TRUE(B.Records.empty());
  EXPECT_EQ(B.Chix, 0u);
}

// The word at 20..29 is copied to 120..129, so one species holds it twice. With the crossover 6
// letters into the word, the head ends at 125 and the tail starts at 26. Both segments come from
// sp0 and the candidate still joins.
TEST_F(CandidateTest, SelfChimeraNeverRepeatsASegment) {
  std::string X = RandomLetters(200, 31);
  std::copy(X.begin() + 20, X.begin() + 30, X.begin() + 120);
  SpeciesFixture F({X});
  const std::vector<float> Abs = {1.0f};
  CommitBench B(F, F.DB, Abs);
  B.Chix = 4;
  EXPECT_EQ(B.Commit(0, PlanFor(F.DB, Abs, 0, 120, 0, 20)),
            CandidateOutcome::kJoined);
  EXPECT_EQ(B.Records.at(0).Label.rfind("ch4/ab=1/sp0:0-125/sp0:26-199/N=2/", 0),
            0u)
      << B.Records.at(0).Label;
}

// The lower-cased copy has the same letters in other bytes. The plan is rejected before the noise
// draw, although NoisePct 5 would otherwise consume two outputs.
TEST_F(CandidateTest, WordBytesMustMatchBeforeAnyDraw) {
  std::string X = RandomLetters(100, 41);
  std::string Y = X;
  std::transform(Y.begin(), Y.end(), Y.begin(), ::tolower);
  SpeciesFixture F({X, Y});
  SeedRandom(9);
  const RandomState Before = GetRandomState();
  const std::vector<float> Abs = {1.0f, 1.0f};
  const CandidatePlan Plan =
      PlanFor(F.DB, Abs, 0, 40, 1, 40, ChimeraAbundanceOf(0.0, 5));
  EXPECT_EQ(Plan.Outcome, CandidateOutcome::kWordMismatch);
  EXPECT_TRUE(GetRandomState() == Before);
  CommitBench B(F, F.DB, Abs);
  EXPECT_EQ(B.Commit(0, Plan), CandidateOutcome::kWordMismatch);
  EXPECT_EQ(F.Run.Counters.WordMismatchCount, 1u);
  EXPECT_TRUE(B.Records.empty());
}

// The plan is rejected, and commit counts the rejection and produces no record.
TEST_F(CandidateTest, AbundanceOutOfRangeFailsTheAttempt) {
  SpeciesFixture F(SharedWordPair(51));
  // 1e-30 x 1e-30 underflows to 0 in single precision.
  const std::vector<float> Abs = {1e-30f, 1e-30f};
  const CandidatePlan Plan = PlanFor(F.DB, Abs, 0, 40, 1, 40);
  EXPECT_EQ(Plan.Outcome, CandidateOutcome::kAbundanceInvalid);
  CommitBench B(F, F.DB, Abs);
  EXPECT_EQ(B.Commit(0, Plan), CandidateOutcome::kAbundanceInvalid);
  EXPECT_EQ(F.Run.Counters.AbundanceRejectCount, 1u);
  EXPECT_TRUE(B.Records.empty());
}

// The window 0..100 accepts any identity, with a limit of 2. The second acceptance reaches the
// limit and reports kAcceptLimit, yet it is still counted, recorded and written to AccOut.
TEST_F(CandidateTest, AcceptedCandidatesGoToAccoutUntilTheLimit) {
  SpeciesFixture F(SharedWordPair(71));
  F.Params.Accept.IdentityLow = 0.0;
  F.Params.Accept.IdentityHigh = 100.0;
  F.Params.Accept.AcceptLimit = 2;
  F.Params.Accept.AcceptLimitGiven = true;
  const std::vector<float> Abs = {1.0f, 1.0f};
  const std::string AccPath = testing_support::MakeTempDir() + "/acc.fa";
  F.Run.AccOut = fopen(AccPath.c_str(), "w");
  CommitBench B(F, F.DB, Abs);
  EXPECT_EQ(B.Commit(0, PlanFor(F.DB, Abs, 0, 40, 1, 40)),
            CandidateOutcome::kAccepted);
  EXPECT_EQ(B.Commit(1, PlanFor(F.DB, Abs, 1, 40, 0, 40)),
            CandidateOutcome::kAcceptLimit);
  EXPECT_EQ(F.Run.Counters.AcceptCount, 2u);
  // Accepted chimeras do not join, nor advance the chimera number.
  EXPECT_EQ(B.Chix, 0u);
  EXPECT_EQ(B.Out.GetSeqCount(), 0u);
  ASSERT_EQ(B.Records.size(), 2u);
  fclose(F.Run.AccOut);
  F.Run.AccOut = nullptr;
  std::string Expected;
  // Each accepted chimera appears in AccOut as a two-line FASTA entry, ">label" followed by the
  // sequence, in commit order.
  for (const CommittedChimera &R : B.Records) {
    EXPECT_EQ(R.Destination, ChimeraDestination::kAccepted);
    EXPECT_EQ(R.Label.rfind("ch0/", 0), 0u) << R.Label;
    Expected += ">" + R.Label + "\n" + R.Seq + "\n";
  }
  EXPECT_EQ(testing_support::ReadFile(AccPath), Expected);
}

// Letters outside the identity alphabet leave the denominator: a chimera
// that differs from a species only there is 100% identical to it.
TEST_F(CandidateTest, IdenticalToASpeciesIsDiscarded) {
  // Each species carries a B where the other does not. The chimera therefore differs from a
  // species only at a B, which leaves the denominator, so its top identity is 100.
  std::string X = RandomLetters(100, 81);
  std::string Y = X;
  Y[10] = 'B';
  X[70] = 'B';
  SpeciesFixture F({X, Y});
  const std::vector<float> Abs = {1.0f, 1.0f};
  CommitBench B(F, F.DB, Abs);
  EXPECT_EQ(B.Commit(3, PlanFor(F.DB, Abs, 0, 40, 1, 40)),
            CandidateOutcome::kDiscardedTop100);
  EXPECT_EQ(B.Chix, 0u);
  EXPECT_EQ(B.Out.GetSeqCount(), 0u);
  ASSERT_EQ(B.Records.size(), 1u);
  EXPECT_EQ(B.Records[0].Top, 100.0f);
  EXPECT_EQ(B.Records[0].Destination, ChimeraDestination::kDiscardedTop100);
}

// How many generator outputs one attempt consumes: the word, two
// occurrences, the order coin, then two for the noise; an attempt that
// fails early stops drawing where it fails.
TEST_F(CandidateTest, DrawsPerAttempt) {
  // Expected counts: plain uses 4 outputs (word, two occurrences, order coin), and noise adds 2. A
  // fixed abundance adds none. A word mismatch stops at 4, before the noise, and a zero-abundance
  // partner stops at 3, before the coin.
  struct Row {
    const char *Name;
    AbundanceParams Abundance;
    bool LowerCasePartner;  // same words, other bytes
    float PartnerAb;
    unsigned Draws;
    CandidateOutcome Outcome;
  } const rows[] = {
      {"plain", AbundanceParams(), false, 1.0f, 4, CandidateOutcome::kPlanned},
      {"noise", ChimeraAbundanceOf(0.0, 5), false, 1.0f, 6,
       CandidateOutcome::kPlanned},
      {"fixed abundance", ChimeraAbundanceOf(3.0, 5), false, 1.0f, 4,
       CandidateOutcome::kPlanned},
      {"word mismatch", ChimeraAbundanceOf(0.0, 5), true, 1.0f, 4,
       CandidateOutcome::kWordMismatch},
      {"no second parent", ChimeraAbundanceOf(0.0, 5), false, 0.0f, 3,
       CandidateOutcome::kNoSecondParent},
  };
  const WordIndexParams Words{10, 0};
  for (const Row &r : rows) {
    std::vector<std::string> Seqs = SharedWordPair(91);
    if (r.LowerCasePartner) {
      Seqs[1] = Seqs[0];
      std::transform(Seqs[1].begin(), Seqs[1].end(), Seqs[1].begin(), ::tolower);
    }
    SpeciesFixture F(Seqs);
    const std::vector<float> Abs = {1.0f, r.PartnerAb};
    SeqDB Copy;
    std::vector<float> CopyAbs;
    // Builds the word index that PlanAttempt picks from, with 10-letter words. Copy and CopyAbs
    // only receive the function's outputs and are not checked.
    BuildWordIndex(Words, 1, F.DB, Abs, Copy, CopyAbs);
    SetPickableWeights();

    SeedRandom(12);
    const CandidatePlan Plan = PlanAttempt(r.Abundance, F.DB, Abs, 1.0f);
    EXPECT_EQ(Plan.Outcome, r.Outcome) << r.Name;
    const RandomState After = GetRandomState();
    SeedRandom(12);
    for (unsigned i = 0; i < r.Draws; ++i) Random32();
    EXPECT_TRUE(GetRandomState() == After) << r.Name;
  }
}

// Both a null sink pointer and a pointer to an empty ChimeraSink are accepted. Commits still join
// and fill the output, but no record is stored.
TEST_F(CandidateTest, NoSinkNoRecord) {
  SpeciesFixture F(SharedWordPair(11));
  const std::vector<float> Abs = {1.0f, 2.0f};
  CommitBench B(F, F.DB, Abs);
  B.Target.Sink = nullptr;
  EXPECT_EQ(B.Commit(0, PlanFor(F.DB, Abs, 0, 40, 1, 40)),
            CandidateOutcome::kJoined);
  const ChimeraSink Empty;
  B.Target.Sink = &Empty;
  EXPECT_EQ(B.Commit(1, PlanFor(F.DB, Abs, 1, 40, 0, 40)),
            CandidateOutcome::kJoined);
  EXPECT_TRUE(B.Records.empty());
  EXPECT_EQ(B.Out.GetSeqCount(), 2u);
}

}  // namespace
