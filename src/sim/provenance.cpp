#include "sim/provenance.h"

#include <cstdio>
#include <vector>

#include "seq/seqdb.h"
#include "sim/labels.h"
#include "sim/sim_state.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "mivra_main";

void GetParentRangeSegs(const std::string &ParentLabel, unsigned Lo,
                        unsigned Hi, std::string &Out) {
  Out.clear();
  const ParsedLabel Parent = ParseLabel(ParentLabel);
  if (!Parent.IsSpecies) {
    GetChimeraRangeSegs(Parent.Segs, Lo, Hi, Out);
    return;
  }
  const unsigned Id = Parent.Id;
  // A species' positions are its own coordinates.
  char Text[64];
  snprintf(Text, sizeof Text, "sp%u:%u-%u", Id, Lo, Hi);
  Out = Text;
  const unsigned lo = Lo, hi = Hi;
  asserta(Id < g_ptrSpeciesDB->GetSeqCount());
  asserta(lo <= hi);
  asserta(hi < g_ptrSpeciesDB->GetSeqLength(Id));
}

void ValidateChimera(const std::string &Label, const char *ChSeq, unsigned ChL,
                     unsigned &SegCount, const SeqDB &DB) {
  SegCount = 0;
  const ParsedLabel Chimera = ParseLabel(Label);
  if (Chimera.IsSpecies) return;
  SegCount = unsigned(Chimera.Segs.size());
  for (const Seg &S : Chimera.Segs) {
    const char *SpecSeq = DB.GetSeq(S.SpecIndex);
    const unsigned SpecL = DB.GetSeqLength(S.SpecIndex);
    const unsigned SpecLo = S.SpecPos;
    const unsigned SpecHi = S.SpecPos + S.Length - 1u;
    asserta(SpecLo < SpecL);
    asserta(SpecHi < SpecL);
    asserta(SpecLo <= SpecHi);
    unsigned ChPos = S.ChPos;
    for (unsigned SpecPos = SpecLo; SpecPos <= SpecHi; ++SpecPos, ++ChPos) {
      asserta(ChPos < ChL);
      asserta(SpecPos < SpecL);
      asserta(ChSeq[ChPos] == SpecSeq[SpecPos]);
    }
  }
}
