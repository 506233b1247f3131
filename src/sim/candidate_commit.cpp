// The commit of an attempt, in attempt order: the candidate gets its number
// and label, its log lines are written, the counters move, and it is
// accepted or joins the community. Everything the run's features may want
// to know about it is handed to the sink as one record.
#include <climits>
#include <cstdio>

#include "seq/seqdb.h"
#include "sim/candidate.h"
#include "sim/sim_params.h"
#include "sim/sim_state.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "candidate_commit";

// Narrows a container size to unsigned, the type the label, trace and count code below works in.
#define SIZE(x) unsigned((x).size())

namespace {

// Segment count is inclusive at both ends, identity inclusive below and exclusive above: with
// IdentityLow 95 and IdentityHigh 100, a Top of exactly 100 falls outside the window.
bool InAcceptWindow(const AcceptWindow &W, unsigned N, float Top) {
  const double TopD = Top;
  return N >= W.MinSegments && N <= W.MaxSegments && W.IdentityLow <= TopD &&
         TopD < W.IdentityHigh;
}

// Counts an accepted chimera and writes it to --accout; kAcceptLimit once
// the accept limit is reached.
CandidateOutcome Accept(RunState &Run, const std::string &Label,
                        const std::string &Seq) {
  // The count moves before the limit test, so the accept that reaches the limit is itself counted
  // and written: with a limit of 3, the third accept returns kAcceptLimit.
  const unsigned Accepts = ++Run.Counters.AcceptCount;
  if (Run.AccOut != nullptr) {
    const int L = int(Seq.size());
    fprintf(Run.AccOut, ">%s\n", Label.c_str());
    // Width and precision are both L, so exactly the sequence's L letters are printed.
    fprintf(Run.AccOut, "%*.*s\n", L, L, Seq.c_str());
  }
  return Accepts >= Run.Params->Accept.AcceptLimit
             ? CandidateOutcome::kAcceptLimit
             : CandidateOutcome::kAccepted;
}

void WriteTraceRow(const CommitTarget &T, const CandidatePlan &Plan,
                   const std::string &Label, unsigned ChL) {
  const SeqDB &InDB = *T.InDB;
  const std::vector<float> &InAbs = *T.InAbs;
  char Short1[13], Short2[13];
  GetShortLabel(InDB.GetLabel(Plan.P1.SeqIndex), Short1);
  GetShortLabel(InDB.GetLabel(Plan.P2.SeqIndex), Short2);
  // Parent labels are cut to 7 characters here. Chix is still the number this chimera's label
  // carries, because it only advances after the commit's join.
  Log("%4u  %5u  %7.7s  %7.7s  %5u  %5u  %5u  %10.3g  %10.3g  %10.3g  %s  %s\n",
      T.Iter, *T.Chix, Short1, Short2, Plan.P1.Pos, Plan.P2.Pos, ChL,
      double(InAbs[Plan.P1.SeqIndex]), double(InAbs[Plan.P2.SeqIndex]),
      double(Plan.ChAb), WordToText(Plan.WordX, Plan.WordLength),
      Label.c_str());
}

// Adds the chimera to the iteration's output and marks its species parents.
void Join(CommitTarget &T, const CandidatePlan &Plan, const std::string &Label,
          const std::string &Seq) {
  std::vector<bool> &IsParent = T.Run->IsParent;
  // Only parent indices inside IsParent are marked; larger ones are passed over.
  if (Plan.P1.SeqIndex < IsParent.size()) IsParent[Plan.P1.SeqIndex] = true;
  if (Plan.P2.SeqIndex < IsParent.size()) IsParent[Plan.P2.SeqIndex] = true;
  WriteTraceRow(T, Plan, Label, SIZE(Seq));
  T.OutDB->AddSeq(Label.c_str(), Seq.data(), SIZE(Seq));
  T.OutAbs->push_back(Plan.ChAb);
  // Each join adds one sequence and one abundance, so the output table and its abundances must
  // stay the same length.
  asserta(T.OutDB->GetSeqCount() == SIZE(*T.OutAbs));
}

// Every outcome besides joined and accepted maps to discarded; the commit only publishes joined,
// accepted, accept-limit or discarded-top-100 candidates.
ChimeraDestination DestinationOf(CandidateOutcome Outcome) {
  switch (Outcome) {
    case CandidateOutcome::kJoined:
      return ChimeraDestination::kJoined;
    case CandidateOutcome::kAccepted:
    case CandidateOutcome::kAcceptLimit:
      return ChimeraDestination::kAccepted;
    default:
      return ChimeraDestination::kDiscardedTop100;
  }
}

void Publish(uint64_t Serial, const CommitTarget &T, const CandidatePlan &Plan,
             const ScoredCandidate &Scored, const std::string &Label,
             CandidateOutcome Outcome) {
  const SeqDB &InDB = *T.InDB;
  CommittedChimera R;
  R.Serial = Serial;
  R.Iter = T.Iter;
  R.Chix = *T.Chix;
  R.Label = Label;
  R.Seq = Scored.Seq;
  R.P1 = Plan.P1;
  R.P2 = Plan.P2;
  R.Label1 = InDB.GetLabel(Plan.P1.SeqIndex);
  R.Label2 = InDB.GetLabel(Plan.P2.SeqIndex);
  R.WordCode = Plan.WordX;
  // The word is read from the first parent; the plan already checked its bytes equal the second
  // parent's.
  R.Word.assign(InDB.GetSeq(Plan.P1.SeqIndex) + Plan.P1.Pos, Plan.WordLength);
  R.Segs = Scored.Segs;
  R.Identities = Scored.Pct;
  R.Top = Scored.Top;
  R.TopSpecies = Scored.TopSpecies;
  R.ChAb = Plan.ChAb;
  R.Destination = DestinationOf(Outcome);
  (*T.Sink)(R);
}

}  // namespace

const char *DestinationName(ChimeraDestination Destination) {
  switch (Destination) {
    case ChimeraDestination::kJoined:
      return "joined";
    case ChimeraDestination::kAccepted:
      return "accepted";
    case ChimeraDestination::kDiscardedTop100:
      break;
  }
  return "discarded";
}

CandidateOutcome CommitCandidate(uint64_t Serial, const CandidatePlan &Plan,
                                 const ScoredCandidate *Scored,
                                 CommitTarget &T) {
  RunState &Run = *T.Run;
  RunCounters &Counters = Run.Counters;
  // Plan failures only move their counter: they write no log line and reach no sink.
  switch (Plan.Outcome) {
    case CandidateOutcome::kNoSecondParent:
      ++Counters.SecondParentRejectCount;
      return Plan.Outcome;
    case CandidateOutcome::kWordMismatch:
      ++Counters.WordMismatchCount;
      return Plan.Outcome;
    case CandidateOutcome::kEmptySegment:
      ++Counters.EmptySegmentRejectCount;
      return Plan.Outcome;
    case CandidateOutcome::kAbundanceInvalid:
      ++Counters.AbundanceRejectCount;
      return Plan.Outcome;
    default:
      break;
  }
  // From here on a scored candidate is required; only failed plans may pass null.
  asserta(Scored != nullptr);
  if (Scored->RepeatedSegment) {
    ++Counters.SameSegRejectCount;
    return CandidateOutcome::kSameSegment;
  }

  // The head uses the current chimera number, which only joins advance, so accepted and discarded
  // candidates share the number the next joined one will get.
  const std::string Head =
      FormatChimeraLabel(*T.Chix, Plan.ChAb, Scored->SegsText);
  Log(" Query %s\n", Head.c_str());
  for (size_t i = 0; i < Scored->Pct.size(); ++i)
    Log("  Div %6.1f%%  %s\n", Scored->Pct[i],
        Run.Species->GetLabel(Scored->Segs[i].SpecIndex));
  // The deferred error is reported only after the Query line and the Div lines of the segments
  // aligned before it, so the log reads as the serial loop would leave it.
  if (Scored->IdentityFailed) ReportDeferredFatal(Scored->IdentityFatal);
  const unsigned N = SIZE(Scored->Segs);
  const std::string Label =
      Head + FormatChimeraLabelSuffix(N, Scored->TopSpecies, Scored->Top);

  CandidateOutcome Outcome = CandidateOutcome::kDiscardedTop100;
  // The accept window is tested before the 100% check. With a window of 2 to 3 segments, N of 4
  // and Top of 99.5 the candidate joins, while Top of 100 is discarded.
  if (InAcceptWindow(Run.Params->Accept, N, Scored->Top)) {
    Outcome = Accept(Run, Label, Scored->Seq);
  } else if (Scored->Top < 100.0f) {
    Join(T, Plan, Label, Scored->Seq);
    Outcome = CandidateOutcome::kJoined;
  }
  // A null sink or one that converts to false skips publishing.
  if (T.Sink != nullptr && *T.Sink)
    Publish(Serial, T, Plan, *Scored, Label, Outcome);
  // Advanced after Publish so the record and its label carry the same number.
  if (Outcome == CandidateOutcome::kJoined) ++*T.Chix;
  return Outcome;
}

CandidateOutcome RunAttempt(uint64_t Serial, float ChAbFactor,
                            AlignWorkspace &WS, CommitTarget &T) {
  const SimParams &Params = *T.Run->Params;
  const CandidatePlan Plan =
      PlanAttempt(Params.Abundance, *T.InDB, *T.InAbs, ChAbFactor);
  // Failed plans skip scoring and are committed with a null score, as the look-ahead path does.
  if (Plan.Outcome != CandidateOutcome::kPlanned)
    return CommitCandidate(Serial, Plan, nullptr, T);
  const ScoredCandidate Scored =
      ScoreCandidate(Plan, *T.InDB, *T.Run->Species, Params.Scores, WS);
  return CommitCandidate(Serial, Plan, &Scored, T);
}
