// One attempt at a new chimera, in three steps:
//   plan   - every random draw of the attempt, on the calling thread, in the
//            order a seed fixes: word, two occurrences, parent order, then
//            the abundance noise;
//   score  - pure: builds the sequence and its segments, screens repeated
//            segments, aligns against each segment's species with the
//            scores it is given; reads nothing but its arguments, so it may
//            run on any thread;
//   commit - in attempt order: number and label, log lines, counters, accept
//            or join, --accout, and the record handed to the sink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/committed_chimera.h"
#include "sim/segment_ranges.h"
#include "sim/word_index.h"
#include "util/log.h"

class SeqDB;
class AlignWorkspace;
struct AbundanceParams;
struct AlignScores;
struct RunState;

// How an attempt ended.
enum class CandidateOutcome {
  kPlanned,           // plan only: a candidate exists and can be scored
  kNoSecondParent,    // the second occurrence drawn had no weight
  kWordMismatch,      // the two occurrences differ in their bytes
  kEmptySegment,      // nothing of the second parent follows the breakpoint
  kAbundanceInvalid,  // the abundance is not a finite positive number
  kSameSegment,       // a segment also occurs in another of its species
  kAccepted,          // inside the windows, written to --accout
  kAcceptLimit,       // accepted, and --mivra_acc is reached: the run ends
  kJoined,            // joined the community
  kDiscardedTop100,   // identical to one of its species
};

// The draws of one attempt and what they fixed.
struct CandidatePlan {
  CandidateOutcome Outcome = CandidateOutcome::kPlanned;
  unsigned WordLength = 0;  // k of the current word index
  unsigned WordX = 0;
  WordInfo P1{0, 0, nullptr};
  WordInfo P2{0, 0, nullptr};
  float ChAb = 0.0f;
};

// A scored candidate. Log lines are kept as data and written at commit, so
// that scoring never touches the log.
struct ScoredCandidate {
  bool RepeatedSegment = false;  // when set, nothing below is filled
  std::string Seq;
  std::vector<Seg> Segs;    // merged, in chimera order
  std::string SegsText;     // their segment notation
  std::vector<double> Pct;  // percent identity per segment ("Div" lines)
  float Top = -1.0f;
  unsigned TopSpecies = 4294967295u;
  // An alignment that ended the run (a score of the wrong sign, memory). The
  // run's log has the candidate's Query line, and the Div lines of the
  // segments aligned before it, ahead of the error: the commit writes those
  // and then reports it. Pct then holds only those segments.
  bool IdentityFailed = false;
  DeferredFatal IdentityFatal;
};

// What a commit writes into: the iteration and the run around it.
struct CommitTarget {
  RunState *Run = nullptr;  // its parameters, species, counters, --accout
  unsigned Iter = 0;
  unsigned *Chix = nullptr;  // running chimera number, advanced on a join
  const SeqDB *InDB = nullptr;
  const std::vector<float> *InAbs = nullptr;
  SeqDB *OutDB = nullptr;
  std::vector<float> *OutAbs = nullptr;
  const ChimeraSink *Sink = nullptr;  // may be null or empty
};

// ---- plan ----

// Picks the word, the two occurrences and their order, then plans the
// candidate (PlanCandidate). Draws 3 values when the second occurrence has
// no weight, else 4, plus 2 for abundance noise.
CandidatePlan PlanAttempt(const AbundanceParams &Abundance, const SeqDB &InDB,
                          const std::vector<float> &InAbs, float ChAbFactor);

// The rest of a plan for parents already chosen: the word's bytes must match
// and the second parent must go on after the breakpoint (no draw otherwise),
// then the abundance is drawn.
void PlanCandidate(const AbundanceParams &Abundance, const SeqDB &InDB,
                   const std::vector<float> &InAbs, float ChAbFactor,
                   CandidatePlan &Plan);

// Abundance of a new chimera: the fixed chimera abundance when set, else
// noise x ((A1 x A2) x ChAbFactor) in single precision; the noise takes two
// draws when its percentage is set.
float ChimeraAbundance(const AbundanceParams &Abundance, float A1, float A2,
                       float ChAbFactor);

// ---- score ----

ScoredCandidate ScoreCandidate(const CandidatePlan &Plan, const SeqDB &InDB,
                               const SeqDB &SpeciesDB,
                               const AlignScores &Scores, AlignWorkspace &WS);

// Joins neighbouring segments that continue one species, in one pairwise
// pass.
std::vector<Seg> MergeSegs(const std::vector<Seg> &Segs);

// True when a segment's letters occur in the sequence of another species of
// the same chimera.
bool HasRepeatedSegment(const std::vector<Seg> &Merged, const SeqDB &SpeciesDB);

// Identity of A and B over an alignment path of 'M', 'D' and 'I', in [0, 1].
double PathIdentity(const char *A, const char *B, const char *Path);

// ---- commit ----

// Scored is null when the plan failed. Returns kJoined, kAccepted,
// kAcceptLimit, kDiscardedTop100, kSameSegment or the plan's failure.
CandidateOutcome CommitCandidate(uint64_t Serial, const CandidatePlan &Plan,
                                 const ScoredCandidate *Scored,
                                 CommitTarget &Target);

// Plan, score and commit of one attempt on the calling thread.
CandidateOutcome RunAttempt(uint64_t Serial, float ChAbFactor,
                            AlignWorkspace &WS, CommitTarget &Target);
