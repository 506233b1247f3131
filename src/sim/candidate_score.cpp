// Scoring of a planned candidate: a pure function of its plan, the
// iteration's input, the species table, the aligner's scores and a
// workspace. It reads no option, counter or log, and draws nothing, so it
// may run on any thread.
#include <cctype>
#include <climits>
#include <cstring>
#include <string_view>

#include "align/align_workspace.h"
#include "seq/seqdb.h"
#include "sim/candidate.h"
#include "sim/provenance.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "candidate_score";

namespace {

// Aligns the chimera against the species of each segment: the percent
// identity to each, and the highest with its species (earlier segment on
// ties).
void ScoreIdentities(const SeqDB &SpeciesDB, const AlignScores &Scores,
                     AlignWorkspace &WS, ScoredCandidate &C) {
  C.Top = -1.0f;
  C.TopSpecies = UINT_MAX;
  SeqInfo ChSI;
  ChSI.m_Label = "";
  ChSI.m_Seq = C.Seq.data();
  ChSI.m_L = unsigned(C.Seq.size());
  ChSI.m_Index = UINT_MAX;
  ChSI.m_IsNucleo = true;
  C.Pct.reserve(C.Segs.size());
  for (const Seg &S : C.Segs) {
    SeqInfo SpecSI;
    SpeciesDB.GetSI(S.SpecIndex, SpecSI);
    PathData PD;
    AlignGlobal(WS, Scores, ChSI, SpecSI, PD);
    const double pct = 100.0 * PathIdentity(ChSI.m_Seq, SpecSI.m_Seq, PD.Start);
    PD.Free();
    C.Pct.push_back(pct);
    if (pct > double(C.Top)) {
      C.Top = float(pct);
      C.TopSpecies = S.SpecIndex;
    }
  }
}

}  // namespace

// Joins runs of one species that continue each other. One pass, pairwise:
// a merged pair is not merged again with the segment after it.
std::vector<Seg> MergeSegs(const std::vector<Seg> &s) {
  std::vector<Seg> Merged;
  const size_t n = s.size();
  for (size_t i = 0; i < n;) {
    if (i + 1 < n && s[i].SpecIndex == s[i + 1].SpecIndex &&
        s[i].SpecPos + s[i].Length == s[i + 1].SpecPos) {
      Merged.push_back(Seg{s[i].SpecIndex, s[i].ChPos, s[i].SpecPos,
                           s[i].Length + s[i + 1].Length});
      i += 2;
    } else {
      Merged.push_back(s[i]);
      i += 1;
    }
  }
  return Merged;
}

// True when one segment's letters also occur, contiguous, in the sequence of
// another species of the chimera: such a chimera could not be told apart.
bool HasRepeatedSegment(const std::vector<Seg> &Merged, const SeqDB &SpeciesDB) {
  for (const ::Seg &Seg : Merged) {
    const ::Seg &a = Seg;
    const unsigned ParentL = SpeciesDB.GetSeqLength(a.SpecIndex);
    asserta(Seg.SpecPos + Seg.Length <= ParentL);
    const std::string_view Ta(SpeciesDB.GetSeq(a.SpecIndex) + a.SpecPos,
                              a.Length);
    for (const ::Seg &b : Merged) {
      if (b.SpecIndex == a.SpecIndex) continue;
      const unsigned UL = SpeciesDB.GetSeqLength(b.SpecIndex);
      if (UL == 0) continue;
      if (a.Length == 0) return true;
      const std::string_view U(SpeciesDB.GetSeq(b.SpecIndex), UL);
      if (U.find(Ta) != std::string_view::npos) return true;
    }
  }
  return false;
}

ScoredCandidate ScoreCandidate(const CandidatePlan &Plan, const SeqDB &InDB,
                               const SeqDB &SpeciesDB,
                               const AlignScores &Scores, AlignWorkspace &WS) {
  ScoredCandidate C;
  const WordInfo &P1 = Plan.P1, &P2 = Plan.P2;
  const char *S1 = InDB.GetSeq(P1.SeqIndex);
  const char *S2 = InDB.GetSeq(P2.SeqIndex);
  const unsigned L2 = InDB.GetSeqLength(P2.SeqIndex);
  // The breakpoint lies inside the word: its first h + 1 letters from P1.
  const unsigned h = Plan.WordLength / 2;
  const unsigned Prefix = P1.Pos + h + 1;
  const unsigned L = P1.Pos + L2 - P2.Pos;

  std::vector<Seg> Joined, Part;
  GetParentRangeSegs(InDB.GetLabel(P1.SeqIndex), 0, P1.Pos + h, SpeciesDB, Part);
  AppendSegs(Joined, Part);
  GetParentRangeSegs(InDB.GetLabel(P2.SeqIndex), P2.Pos + h + 1, L2 - 1,
                     SpeciesDB, Part);
  AppendSegs(Joined, Part);
  std::vector<Seg> Merged = MergeSegs(Joined);
  if (HasRepeatedSegment(Merged, SpeciesDB)) {
    C.RepeatedSegment = true;
    return C;
  }

  // The whole-range pass checks every merged segment against its species.
  GetChimeraRangeSegs(Merged, 0, UINT_MAX, SpeciesDB, C.Segs);
  C.SegsText = FormatSegs(C.Segs);
  C.Seq.reserve(L);
  C.Seq.assign(S1, Prefix);
  C.Seq.append(S2 + P2.Pos + h + 1, L2 - P2.Pos - h - 1);
  ValidateSegs(C.Segs, C.Seq.data(), L, SpeciesDB);
  try {
    FatalTrap Trap;
    ScoreIdentities(SpeciesDB, Scores, WS, C);
  } catch (const DeferredFatal &Fatal) {
    C.IdentityFailed = true;
    C.IdentityFatal = Fatal;
  }
  return C;
}

namespace {

// Upper-case form of each byte when it is one of the letters that count in
// an identity (A C D E F G H I K L M N P Q R S T V W Y and '*'), else 0.
struct IdentityLetterTable {
  char Upper[256];
  IdentityLetterTable() : Upper() {
    static const char kLetters[] = "ACDEFGHIKLMNPQRSTVWY*";
    for (unsigned c = 0; c < 256; ++c) {
      const char u = char(toupper(int(c)));
      Upper[c] = (u != 0 && strchr(kLetters, u) != nullptr) ? u : 0;
    }
  }
};
const IdentityLetterTable kIdentityLetters;

}  // namespace

double PathIdentity(const char *A, const char *B, const char *Path) {
  if (Path == nullptr || *Path == 0) return 0.0;
  unsigned i = 0, j = 0, same = 0, bad = 0;
  for (const char *p = Path; *p != 0; ++p) {
    if (*p == 'M') {
      const char a = kIdentityLetters.Upper[(unsigned char)A[i]];
      const char b = kIdentityLetters.Upper[(unsigned char)B[j]];
      if (a != 0 && b != 0) {
        if (a == b) ++same;
      } else {
        ++bad;
      }
      ++i;
      ++j;
    } else if (*p == 'D') {
      ++i;
    } else if (*p == 'I') {
      ++j;
    }
  }
  const unsigned m = i < j ? i : j;
  if (m - bad == 0) return 0.0;
  return double(same) / double(m - bad);
}
