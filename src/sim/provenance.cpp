/*
 * Turns a parent's label and a letter range into segments in species coordinates, and checks a
 * chimera's letters against the segments its label claims. ParseLabel decides the path: a chimera
 * parent's range is clipped by GetChimeraRangeSegs, while a species parent yields one segment
 * built here. Both GetParentRangeSegs overloads share ParentRangeSegs, and the string overload
 * formats the result with FormatSegs. ValidateChimera parses a label and hands its segments to
 * ValidateSegs, which stops on the first letter that differs.
 */
#include "sim/provenance.h"

#include "seq/seqdb.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "provenance";

// The checks name the species table as they always have, whichever table
// the caller passed in: their texts are what a user reports.
#define assert_text(e, text) \
  ((e) ? (void)0 : AssertFailed(kAssertModule, (text), __LINE__))

namespace {

void ParentRangeSegs(const std::string &ParentLabel, unsigned Lo, unsigned Hi,
                     const SeqDB *SpeciesDB, std::vector<Seg> &Out) {
  // Out is cleared first, so a reused vector holds only this range's segments.
  Out.clear();
  const ParsedLabel Parent = ParseLabel(ParentLabel);
  if (!Parent.IsSpecies) {
    // A chimera parent's Lo..Hi are chimera positions, so they are clipped against its own
    // segments and mapped to species coordinates.
    GetChimeraRangeSegs(Parent.Segs, Lo, Hi, *SpeciesDB, Out);
    return;
  }
  // A species' positions are its own coordinates.
  const unsigned Id = Parent.Id;
  const unsigned lo = Lo, hi = Hi;
  // For example, Lo 5 and Hi 9 give {Id, 0, 5, 5}: five letters from species position 5, with
  // ChPos 0 because the result counts from 0.
  Out.push_back(Seg{Id, 0, Lo, Hi - Lo + 1u});
  assert_text(Id < SpeciesDB->GetSeqCount(),
              "Id < g_ptrSpeciesDB->GetSeqCount()");
  asserta(lo <= hi);
  // The whole range must lie inside the species' sequence, or the run dies here.
  assert_text(hi < SpeciesDB->GetSeqLength(Id),
              "hi < g_ptrSpeciesDB->GetSeqLength(Id)");
}

}  // namespace

void GetParentRangeSegs(const std::string &ParentLabel, unsigned Lo,
                        unsigned Hi, const SeqDB &SpeciesDB,
                        std::vector<Seg> &Out) {
  ParentRangeSegs(ParentLabel, Lo, Hi, &SpeciesDB, Out);
}

void GetParentRangeSegs(const std::string &ParentLabel, unsigned Lo,
                        unsigned Hi, const SeqDB &SpeciesDB, std::string &Out) {
  std::vector<Seg> Segs;
  ParentRangeSegs(ParentLabel, Lo, Hi, &SpeciesDB, Segs);
  Out = FormatSegs(Segs);
}

void ValidateChimera(const std::string &Label, const char *ChSeq, unsigned ChL,
                     unsigned &SegCount, const SeqDB &DB) {
  // SegCount is zeroed before parsing, so a species label reports 0 segments and is not checked.
  SegCount = 0;
  const ParsedLabel Chimera = ParseLabel(Label);
  if (Chimera.IsSpecies) return;
  SegCount = unsigned(Chimera.Segs.size());
  // Only a chimera label gets this far, and its segments carry their own ChPos values into the
  // check.
  ValidateSegs(Chimera.Segs, ChSeq, ChL, DB);
}

void ValidateSegs(const std::vector<Seg> &Segs, const char *ChSeq,
                  unsigned ChL, const SeqDB &DB) {
  for (const Seg &S : Segs) {
    const char *SpecSeq = DB.GetSeq(S.SpecIndex);
    const unsigned SpecL = DB.GetSeqLength(S.SpecIndex);
    const unsigned SpecLo = S.SpecPos;
    // SpecHi is inclusive: SpecPos 100 with Length 20 gives 119. A zero-length segment fails one
    // of the checks below.
    const unsigned SpecHi = S.SpecPos + S.Length - 1u;
    asserta(SpecLo < SpecL);
    asserta(SpecHi < SpecL);
    asserta(SpecLo <= SpecHi);
    unsigned ChPos = S.ChPos;
    // The species and chimera positions advance together, one letter per step, starting from the
    // segment's ChPos.
    for (unsigned SpecPos = SpecLo; SpecPos <= SpecHi; ++SpecPos, ++ChPos) {
      asserta(ChPos < ChL);
      asserta(SpecPos < SpecL);
      // The comparison is byte for byte, so case differences count as mismatches.
      asserta(ChSeq[ChPos] == SpecSeq[SpecPos]);
    }
  }
}
