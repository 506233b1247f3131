#include "sim/candidate.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "align/align.h"
#include "align/path.h"
#include "seq/seqdb.h"
#include "sim/labels.h"
#include "sim/provenance.h"
#include "sim/sim_state.h"
#include "util/files.h"
#include "util/log.h"
#include "util/mem.h"
#include "util/options.h"
#include "util/progress.h"
#include "util/random.h"

static constexpr const char *kAssertModule = "mivra_main";

namespace {

// Room left in a chimera's label buffer for the "/N=%u/top=..." suffix.
constexpr unsigned kLabelSlack = 1024;

void ChimeraLabelHead(unsigned Chix, float ChAb, std::string &Head) {
  char Text[64];
  snprintf(Text, sizeof Text, "ch%u/ab=%.3g/", Chix, double(ChAb));
  Head = Text;
}

// Aligns the chimera against the species of each segment; the highest
// percent identity and its species (earlier segment on ties).
void TopIdentity(const char *Label, const char *Seq, unsigned L,
                 const std::vector<Seg> &Segs, float &Top,
                 unsigned &TopSpecies) {
  Log(" Query %s\n", Label);
  Top = -1.0f;
  TopSpecies = UINT_MAX;
  SeqInfo ChSI;
  ChSI.m_Label = Label;
  ChSI.m_Seq = Seq;
  ChSI.m_L = L;
  ChSI.m_Index = UINT_MAX;
  ChSI.m_IsNucleo = true;
  for (const Seg &S : Segs) {
    SeqInfo SpecSI;
    g_ptrSpeciesDB->GetSI(S.SpecIndex, SpecSI);
    PathData PD;
    AlignGlobal(ChSI, SpecSI, PD);
    const double pct = 100.0 * PathIdentity(Seq, SpecSI.m_Seq, PD.Start);
    PD.Free();
    Log("  Div %6.1f%%  %s\n", pct, SpecSI.m_Label);
    if (pct > double(Top)) {
      Top = float(pct);
      TopSpecies = S.SpecIndex;
    }
  }
}

bool InAcceptWindow(unsigned N, float Top) {
  const double TopD = Top;
  return N >= opt_mivra_minm && N <= opt_mivra_maxm && opt_mivra_divlo <= TopD &&
         TopD < opt_mivra_divhi;
}

// Counts an accepted chimera, writes it to --accout, and ends the run with
// status 0 once --mivra_acc chimeras have been accepted.
void Accept(const ChimeraRecord &Rec) {
  ++g_AcceptCount;
  if (g_fAccOut != nullptr) {
    fprintf(g_fAccOut, ">%s\n", Rec.Label);
    fprintf(g_fAccOut, "%*.*s\n", int(Rec.L), int(Rec.L), Rec.Seq);
  }
  if (g_AcceptCount >= opt_mivra_acc) {
    Progress("\n");
    Progress("%u accepts\n", g_AcceptCount);
    CloseStdioFile(g_fOut);
    g_fOut = nullptr;
    CloseStdioFile(g_fAccOut);
    g_fAccOut = nullptr;
    LogFinished();
    ExitProcess(0);
  }
}

}  // namespace

// Abundance of the new chimera: --mivra_chab when set, else the product of
// its parents' abundances and the iteration's factor, with optional noise.
float ChimeraAbundance(float A1, float A2, float ChAbFactor) {
  if (opt_mivra_chab != 0.0) return float(opt_mivra_chab);
  float noise = 1.0f;
  if (opt_mivra_abnoisepct != 0) {
    const unsigned r1 = Random32();  // sign
    const unsigned r2 = Random32();  // size
    const float d = float(r2 % opt_mivra_abnoisepct);
    noise = (r1 % 2u == 0) ? d / 100.0f + 1.0f : d / (-100.0f) + 1.0f;
  }
  return noise * ((A1 * A2) * ChAbFactor);
}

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
bool HasRepeatedSegment(const std::vector<Seg> &Merged) {
  for (const ::Seg &Seg : Merged) {
    const ::Seg &a = Seg;
    const unsigned ParentL = g_ptrSpeciesDB->GetSeqLength(a.SpecIndex);
    asserta(Seg.SpecPos + Seg.Length <= ParentL);
    const std::string_view Ta(g_ptrSpeciesDB->GetSeq(a.SpecIndex) + a.SpecPos,
                              a.Length);
    for (const ::Seg &b : Merged) {
      if (b.SpecIndex == a.SpecIndex) continue;
      const unsigned UL = g_ptrSpeciesDB->GetSeqLength(b.SpecIndex);
      if (UL == 0) continue;
      if (a.Length == 0) return true;
      const std::string_view U(g_ptrSpeciesDB->GetSeq(b.SpecIndex), UL);
      if (U.find(Ta) != std::string_view::npos) return true;
    }
  }
  return false;
}

void ChimeraRecord::Release() {
  myfree(Label);
  myfree(Seq);
  Label = nullptr;
  Seq = nullptr;
  L = 0;
}

bool TryChimera(unsigned Chix, const SeqDB &InDB, const std::vector<float> &InAbs,
                float ChAbFactor, const WordInfo &P1, const WordInfo &P2,
                ChimeraRecord &Rec, float &ChAb, float &Top) {
  const char *S1 = InDB.GetSeq(P1.SeqIndex);
  const char *S2 = InDB.GetSeq(P2.SeqIndex);
  const unsigned L2 = InDB.GetSeqLength(P2.SeqIndex);
  const float A1 = InAbs[P1.SeqIndex];
  const float A2 = InAbs[P2.SeqIndex];
  const unsigned k = g_WordLength;

  // Different bytes can share a word code (case, N, IUPAC codes): no
  // chimera can be joined there without changing a letter.
  if (memcmp(S1 + P1.Pos, S2 + P2.Pos, k) != 0) {
    ++g_WordMismatchCount;
    return false;
  }

  ChAb = ChimeraAbundance(A1, A2, ChAbFactor);
  if (!std::isfinite(ChAb) || !(ChAb > 0.0f)) {
    ++g_AbundanceRejectCount;
    return false;
  }

  // The breakpoint lies inside the word: its first h + 1 letters from P1.
  const unsigned h = k / 2;
  const unsigned Prefix = P1.Pos + h + 1;
  const unsigned L = P1.Pos + L2 - P2.Pos;

  std::string Head, Segs1, Segs2;
  ChimeraLabelHead(Chix, ChAb, Head);
  GetParentRangeSegs(InDB.GetLabel(P1.SeqIndex), 0, P1.Pos + h, Segs1);
  GetParentRangeSegs(InDB.GetLabel(P2.SeqIndex), P2.Pos + h + 1, L2 - 1, Segs2);
  const std::string FirstLabel = Head + Segs1 + "/" + Segs2;

  const std::vector<Seg> Merged = MergeSegs(ParseLabel(FirstLabel).Segs);
  const unsigned N = unsigned(Merged.size());
  if (HasRepeatedSegment(Merged)) {
    ++g_SameSegRejectCount;
    return false;
  }

  std::string AllSegs;
  GetChimeraRangeSegs(Merged, 0, UINT_MAX, AllSegs);
  const std::string Label = Head + AllSegs;
  Rec.Label = (char *)mymalloc(unsigned(Label.size()) + kLabelSlack);
  memcpy(Rec.Label, Label.c_str(), Label.size() + 1);
  Rec.Seq = (char *)mymalloc(L);
  memcpy(Rec.Seq, S1, Prefix);
  memcpy(Rec.Seq + Prefix, S2 + P2.Pos + h + 1, L2 - P2.Pos - h - 1);
  Rec.L = L;

  unsigned SegCount = 0;
  ValidateChimera(Label, Rec.Seq, L, SegCount, *g_ptrSpeciesDB);
  const ParsedLabel Final = ParseLabel(Label);
  const bool IsSpecies = Final.IsSpecies;
  asserta(!IsSpecies);

  unsigned TopSpecies = UINT_MAX;
  TopIdentity(Rec.Label, Rec.Seq, L, Final.Segs, Top, TopSpecies);
  char Suffix[128];
  snprintf(Suffix, sizeof Suffix, "/N=%u/top=sp%u:%.1f%%", N, TopSpecies,
           double(Top));
  strcat(Rec.Label, Suffix);

  if (InAcceptWindow(N, Top)) {
    Accept(Rec);
    return false;
  }
  return true;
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
