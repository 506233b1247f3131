#include "sim/iterations.h"

#include <climits>
#include <cmath>
#include <string>

#include "seq/seqdb.h"
#include "sim/candidate.h"
#include "sim/labels.h"
#include "sim/provenance.h"
#include "sim/sim_state.h"
#include "sim/word_index.h"
#include "util/log.h"
#include "util/options.h"
#include "util/progress.h"
#include "util/random.h"

static constexpr const char *kAssertModule = "mivra_main";

#define SIZE(x) unsigned((x).size())

namespace {

// Attempts in a row that may fail before the run is declared stuck (for
// example a community of identical sequences, where every candidate repeats
// a segment).
constexpr unsigned kMaxFailedAttempts = 10000;

const char kTraceHeader[] =
    "Iter   Chix       P1       P2   Pos1   Pos2  ChLen       Ab1         Ab2"
    "        ChAb        Word  Label\n";
const char kTraceRule[] =
    "----  -----  -------  -------  -----  -----  -----  ----------  ----------"
    "  ----------  ----------  -----\n";

// The two occurrences of a picked word, in the order the coin gave them.
struct Parents {
  unsigned WordX;
  WordInfo P1;
  WordInfo P2;
};

// Picks a word by weight, then two of its occurrences by the abundance of
// their sequences, then their order. False when no second occurrence with
// positive weight was drawn.
bool PickParents(const std::vector<float> &InAbs, Parents &Out) {
  const unsigned WordX = PickWord();
  asserta(WordX != UINT_MAX);
  std::vector<WordInfo> Occ;
  const unsigned N = GetWordOccurrences(WordX, Occ);
  asserta(N > 1);
  std::vector<float> w(N);
  unsigned k = 0;
  for (; k < N && k < SIZE(Occ); ++k) w[k] = InAbs[Occ[k].SeqIndex];
  asserta(k == N);
  const unsigned i1 = PickWeighted(w);
  asserta(w[i1] > 0.0f);
  w[i1] = 0.0f;
  const unsigned i2 = PickWeighted(w);
  if (!(w[i2] > 0.0f)) {
    ++g_SecondParentRejectCount;
    return false;
  }
  const WordInfo &O1 = Occ[i1], &O2 = Occ[i2];
  Out.WordX = WordX;
  if (Random32() % 2u == 1u) {
    Out.P1 = O2;
    Out.P2 = O1;
  } else {
    Out.P1 = O1;
    Out.P2 = O2;
  }
  return true;
}

void WriteTraceRow(unsigned Iter, unsigned Chix, const SeqDB &InDB,
                   const std::vector<float> &InAbs, const Parents &P,
                   const ChimeraRecord &Rec, float ChAb) {
  char Short1[13], Short2[13];
  GetShortLabel(InDB.GetLabel(P.P1.SeqIndex), Short1);
  GetShortLabel(InDB.GetLabel(P.P2.SeqIndex), Short2);
  Log("%4u  %5u  %7.7s  %7.7s  %5u  %5u  %5u  %10.3g  %10.3g  %10.3g  %s  %s\n",
      Iter, Chix, Short1, Short2, P.P1.Pos, P.P2.Pos, Rec.L,
      double(InAbs[P.P1.SeqIndex]), double(InAbs[P.P2.SeqIndex]), double(ChAb),
      WordToText(P.WordX, g_WordLength), Rec.Label);
}

// Repeats attempts until a candidate joins the community.
void MakeOneChimera(unsigned Iter, float ChAbFactor, unsigned Chix,
                    const SeqDB &InDB, const std::vector<float> &InAbs,
                    Parents &P, ChimeraRecord &Rec, float &ChAb) {
  unsigned FailedAttempts = 0;
  for (;;) {
    if (PickParents(InAbs, P)) {
      float Top = -1.0f;
      const unsigned AcceptsBefore = g_AcceptCount;
      bool Ok = TryChimera(Chix, InDB, InAbs, ChAbFactor, P.P1, P.P2, Rec,
                           ChAb, Top);
      if (Ok && Top < 100.0f) return;
      Rec.Release();
      if (g_AcceptCount != AcceptsBefore && optgiven_mivra_acc) {
        // Progress towards the accept limit: not stuck.
        FailedAttempts = 0;
        continue;
      }
    }
    ++FailedAttempts;
    if (FailedAttempts == kMaxFailedAttempts)
      Die("No chimera joined the community in %u attempts (iteration %u)",
          kMaxFailedAttempts, Iter);
  }
}

}  // namespace

void DoIter(unsigned Iter, float ChAbFactor, unsigned &Chix, const SeqDB &InDB,
            const std::vector<float> &InAbs, SeqDB &OutDB,
            std::vector<float> &OutAbs) {
  BuildWordIndex(InDB, InAbs, OutDB, OutAbs);
  SetPickableWeights();
  Log("\n");
  Log("ChAbFactor %.3g\n", double(ChAbFactor));
  Log("%s", kTraceHeader);
  Log("%s", kTraceRule);
  for (unsigned n = 0; n < opt_mivra_nperiter; ++n) {
    Parents P;
    ChimeraRecord Rec;
    float ChAb = 0.0f;
    MakeOneChimera(Iter, ChAbFactor, Chix, InDB, InAbs, P, Rec, ChAb);
    if (P.P1.SeqIndex < g_SpeciesCount) g_IsParent[P.P1.SeqIndex] = true;
    if (P.P2.SeqIndex < g_SpeciesCount) g_IsParent[P.P2.SeqIndex] = true;
    WriteTraceRow(Iter, Chix, InDB, InAbs, P, Rec, ChAb);
    OutDB.AddSeq(Rec.Label, Rec.Seq, Rec.L);
    OutAbs.push_back(ChAb);
    asserta(OutDB.GetSeqCount() == SIZE(OutAbs));
    ++Chix;
    Rec.Release();
  }
}

bool RunIterations(SeqDB &SpeciesDB, std::vector<float> &SpeciesAbs,
                   SeqDB &WorkDB, std::vector<float> &WorkAbs) {
  const unsigned Iters = opt_mivra_iters;
  if (Iters == 0) return false;
  unsigned Chix = 0;
  float ChAbFactor =
      float(pow(2.0, double(Iters - 1u)) * opt_mivra_abfactor);
  SeqDB *InDB = &SpeciesDB, *OutDB = &WorkDB;
  std::vector<float> *InAbs = &SpeciesAbs, *OutAbs = &WorkAbs;
  for (unsigned Iter = 0;;) {
    ProgressStep(Iter, Iters, "Iter %u, %u accepts", Iter, g_AcceptCount);
    OutDB->Init(true);
    OutAbs->clear();
    DoIter(Iter, ChAbFactor, Chix, *InDB, *InAbs, *OutDB, *OutAbs);
    Log("\n");
    Log("Same seg rejects %u\n", g_SameSegRejectCount);
    const unsigned Other = g_WordMismatchCount + g_SecondParentRejectCount +
                           g_AbundanceRejectCount;
    if (Other != 0)
      Log("Other rejects %u (word mismatch %u, second parent %u, abundance %u)\n",
          Other, g_WordMismatchCount, g_SecondParentRejectCount,
          g_AbundanceRejectCount);
    Log("\n");
    ++Iter;
    if (Iter == Iters) break;
    for (unsigned i = 0; i < OutDB->GetSeqCount(); ++i) {
      unsigned SegCount = 0;
      ValidateChimera(OutDB->GetLabel(i), OutDB->GetSeq(i),
                      OutDB->GetSeqLength(i), SegCount, SpeciesDB);
    }
    ChAbFactor = ChAbFactor * 0.5f;
    std::swap(InDB, OutDB);
    std::swap(InAbs, OutAbs);
  }
  return OutDB == &WorkDB;
}
