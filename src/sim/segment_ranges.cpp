/*
 * Clips a chimera's segment list to a range of chimera positions, maps that range into species
 * coordinates and renumbers ChPos from 0. Both GetChimeraRangeSegs overloads run ClipRangeSegs,
 * and the string overload formats its result with FormatSegs. AppendSegs joins segment lists,
 * keeping ChPos running on from the last segment.
 */
#include "sim/segment_ranges.h"

#include "seq/seqdb.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "segment_ranges";

// The range checks name the species table as they always have, whichever
// table the caller passed in: their texts are what a user reports.
#define assert_text(e, text) \
  ((e) ? (void)0 : AssertFailed(kAssertModule, (text), __LINE__))

namespace {

// The species table is looked at only for segments inside the range.
void ClipRangeSegs(const std::vector<Seg> &Segs, unsigned Lo, unsigned Hi,
                   const SeqDB *SpeciesDBPtr, std::vector<Seg> &Out) {
  Out.clear();
  // This is the running position within the clipped result: each kept piece starts where the
  // previous one ended.
  unsigned ChPos = 0;
  for (const Seg &S : Segs) {
    // The scan ends at the first segment starting past Hi, so Segs must be in increasing ChPos
    // order.
    if (S.ChPos > Hi) break;
    unsigned ChHi = S.ChPos + S.Length - 1u;
    // ChHi is inclusive, and a segment ending before Lo contributes nothing.
    if (ChHi < Lo) continue;
    const SeqDB &SpeciesDB = *SpeciesDBPtr;
    unsigned SeqIndex = S.SpecIndex;
    unsigned SpecLo = S.SpecPos;
    unsigned SpecHi = S.SpecPos + S.Length - 1u;
    assert_text(SeqIndex < SpeciesDB.GetSeqCount(),
                "SeqIndex < g_ptrSpeciesDB->GetSeqCount()");
    asserta(SpecLo <= SpecHi);
    assert_text(SpecHi < SpeciesDB.GetSeqLength(SeqIndex),
                "SpecHi < g_ptrSpeciesDB->GetSeqLength(SeqIndex)");
    // For example, a segment at ChPos 10 with Length 10 and SpecPos 200 covers species 200..209.
    // With Lo 12 and Hi 15, SpecLo becomes 202 and SpecHi becomes 209 - 4 = 205, so the result is
    // {index, 0, 202, 4}.
    if (Lo > S.ChPos) SpecLo += Lo - S.ChPos;
    if (Hi < ChHi) SpecHi -= ChHi - Hi;
    asserta(SpecLo <= SpecHi);
    assert_text(SpecHi < SpeciesDB.GetSeqLength(SeqIndex),
                "SpecHi < g_ptrSpeciesDB->GetSeqLength(SeqIndex)");
    Out.push_back(Seg{SeqIndex, ChPos, SpecLo, SpecHi - SpecLo + 1u});
    ChPos += SpecHi - SpecLo + 1u;
  }
}

}  // namespace

void GetChimeraRangeSegs(const std::vector<Seg> &Segs, unsigned Lo,
                         unsigned Hi, const SeqDB &SpeciesDB,
                         std::vector<Seg> &Out) {
  ClipRangeSegs(Segs, Lo, Hi, &SpeciesDB, Out);
}

void GetChimeraRangeSegs(const std::vector<Seg> &Segs, unsigned Lo,
                         unsigned Hi, const SeqDB &SpeciesDB,
                         std::string &Out) {
  std::vector<Seg> Clipped;
  ClipRangeSegs(Segs, Lo, Hi, &SpeciesDB, Clipped);
  Out = FormatSegs(Clipped);
}

void AppendSegs(std::vector<Seg> &Segs, const std::vector<Seg> &Add) {
  // The new pieces continue from the end of the last segment: ChPos 30 with Length 5 gives 35.
  unsigned ChPos = Segs.empty() ? 0u : Segs.back().ChPos + Segs.back().Length;
  for (const Seg &S : Add) {
    // Add's own ChPos values are ignored, and each piece is renumbered.
    Segs.push_back(Seg{S.SpecIndex, ChPos, S.SpecPos, S.Length});
    ChPos += S.Length;
  }
}
