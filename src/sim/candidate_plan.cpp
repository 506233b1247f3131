// The plan of an attempt: every draw it makes, in the order that a seed
// fixes, and the cheap checks that decide whether the later draws happen.
#include <climits>
#include <cmath>
#include <cstring>

#include "seq/seqdb.h"
#include "sim/candidate.h"
#include "sim/sim_params.h"
#include "sim/word_index.h"
#include "util/log.h"
#include "util/random.h"

static constexpr const char *kAssertModule = "candidate_plan";

namespace {

// Picks a word by weight, then two of its occurrences by the abundance of
// their sequences, then their order. False when no second occurrence with
// positive weight was drawn (the order coin is then not drawn).
bool PickParents(const std::vector<float> &InAbs, CandidatePlan &Plan) {
  const unsigned WordX = PickWord();
  asserta(WordX != UINT_MAX);
  WordInfo O1{0, 0, nullptr}, O2{0, 0, nullptr};
  if (!PickOccurrencePair(WordX, InAbs, O1, O2)) return false;
  Plan.WordX = WordX;
  const bool Swap = Random32() % 2u == 1u;
  Plan.P1 = Swap ? O2 : O1;
  Plan.P2 = Swap ? O1 : O2;
  Plan.P1.Next = nullptr;
  Plan.P2.Next = nullptr;
  return true;
}

}  // namespace

float ChimeraAbundance(const AbundanceParams &Abundance, float A1, float A2,
                       float ChAbFactor) {
  if (Abundance.FixedChimera != 0.0) return float(Abundance.FixedChimera);
  float noise = 1.0f;
  if (Abundance.NoisePct != 0) {
    const unsigned r1 = Random32();  // sign
    const unsigned r2 = Random32();  // size
    const float d = float(r2 % Abundance.NoisePct);
    noise = (r1 % 2u == 0) ? d / 100.0f + 1.0f : d / (-100.0f) + 1.0f;
  }
  return noise * ((A1 * A2) * ChAbFactor);
}

void PlanCandidate(const AbundanceParams &Abundance, const SeqDB &InDB,
                   const std::vector<float> &InAbs, float ChAbFactor,
                   CandidatePlan &Plan) {
  Plan.WordLength = g_WordLength;
  const char *S1 = InDB.GetSeq(Plan.P1.SeqIndex);
  const char *S2 = InDB.GetSeq(Plan.P2.SeqIndex);
  // Different bytes can share a word code (case, N, IUPAC codes): no
  // chimera can be joined there without changing a letter.
  if (memcmp(S1 + Plan.P1.Pos, S2 + Plan.P2.Pos, Plan.WordLength) != 0) {
    Plan.Outcome = CandidateOutcome::kWordMismatch;
    return;
  }
  // With --k 0 and --flank 0 a word may sit on the last letter: the second
  // parent would add nothing, and the candidate would be no chimera.
  if (Plan.P2.Pos + Plan.WordLength / 2 + 1 >=
      InDB.GetSeqLength(Plan.P2.SeqIndex)) {
    Plan.Outcome = CandidateOutcome::kEmptySegment;
    return;
  }
  Plan.ChAb = ChimeraAbundance(Abundance, InAbs[Plan.P1.SeqIndex],
                               InAbs[Plan.P2.SeqIndex], ChAbFactor);
  if (!std::isfinite(Plan.ChAb) || !(Plan.ChAb > 0.0f)) {
    Plan.Outcome = CandidateOutcome::kAbundanceInvalid;
    return;
  }
  Plan.Outcome = CandidateOutcome::kPlanned;
}

CandidatePlan PlanAttempt(const AbundanceParams &Abundance, const SeqDB &InDB,
                          const std::vector<float> &InAbs, float ChAbFactor) {
  CandidatePlan Plan;
  Plan.WordLength = g_WordLength;
  if (!PickParents(InAbs, Plan)) {
    Plan.Outcome = CandidateOutcome::kNoSecondParent;
    return Plan;
  }
  PlanCandidate(Abundance, InDB, InAbs, ChAbFactor, Plan);
  return Plan;
}
