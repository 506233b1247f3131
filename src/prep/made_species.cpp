/*
 * Makes fake-model chimeras and substitution variants from prepared species. MakeFakeModels
 * repeats TryFake until the joined sequence is new and passes the optional identity window.
 * TryFake joins a prefix of one parent to a suffix of another at a shared word. MakeVariants and
 * Substituted draw distinct source species and distinct base positions with a partial
 * Fisher-Yates. Every draw uses Random32, in the order the code makes them.
 */
#include "prep/made_species.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "align/align.h"
#include "align/alnparams.h"
#include "seq/seqinfo.h"
#include "sim/candidate.h"
#include "util/log.h"
#include "util/random.h"

static constexpr const char *kAssertModule = "made_species";

namespace {

constexpr unsigned kPercent = 100;
constexpr char kBases[] = "ACGT";
constexpr unsigned kBaseCount = 4;

std::string Upper(const std::string &Letters) {
  std::string U(Letters);
  for (char &c : U) c = char(toupper((unsigned char)c));
  return U;
}

// Percent identity of two sequences as the simulation measures a chimera
// against one of its species.
double Identity(const std::string &A, const std::string &B) {
  // SeqInfo points into the buffers of A and B without copying them. PathIdentity's value is
  // scaled by kPercent, and PD is freed before the result is returned.
  SeqInfo SA, SB;
  SA.m_Label = "";
  SA.m_Seq = A.data();
  SA.m_L = unsigned(A.size());
  SA.m_IsNucleo = true;
  SB.m_Label = "";
  SB.m_Seq = B.data();
  SB.m_L = unsigned(B.size());
  SB.m_IsNucleo = true;
  PathData PD;
  // The scores of --match and --mismatch as they default: --prepare takes
  // neither.
  AlignGlobal(AlignScores{}, SA, SB, PD);
  const double Pct = kPercent * PathIdentity(A.data(), B.data(), PD.Start);
  PD.Free();
  return Pct;
}

// Starts of Word in B (ignoring case) that leave the flank at both ends.
std::vector<unsigned> WordStarts(const std::string &UpperB,
                                 const std::string &UpperWord) {
  std::vector<unsigned> Starts;
  const size_t L = UpperB.size();
  // A sequence too short for a word with a flank at each end gives no starts. Otherwise q runs
  // while q + word + flank <= L: for L = 40, q goes from 10 to 20.
  if (L < 2 * kFakeFlank + kFakeWordLength) return Starts;
  for (size_t q = kFakeFlank; q + kFakeWordLength + kFakeFlank <= L; ++q)
    if (UpperB.compare(q, kFakeWordLength, UpperWord) == 0)
      Starts.push_back(unsigned(q));
  return Starts;
}

// One attempt; false when it gives nothing. A and B: the parents drawn.
bool TryFake(const MadeFrom &From, const std::vector<std::string> &UpperSeqs,
             MadeSpecies &Fake, unsigned &A, unsigned &B) {
  const unsigned n = unsigned(From.Seqs.size());
  A = Random32() % n;
  B = Random32() % n;
  // The two parents are drawn independently, and drawing the same one twice only fails this
  // attempt, so the caller redraws.
  if (A == B) return false;
  const std::string &SeqA = From.Seqs[A];
  if (SeqA.size() < 2 * kFakeFlank + kFakeWordLength) return false;
  // Span counts the starts that leave a flank on each side: |A| = 100 gives 100 - 20 - 10 + 1 =
  // 71, so p runs from 10 to 80.
  const unsigned Span = unsigned(SeqA.size()) - 2 * kFakeFlank - kFakeWordLength + 1;
  const unsigned p = kFakeFlank + Random32() % Span;
  const std::vector<unsigned> Starts =
      WordStarts(UpperSeqs[B], UpperSeqs[A].substr(p, kFakeWordLength));
  if (Starts.empty()) return false;
  const unsigned q = Starts[Random32() % Starts.size()];
  const std::string &SeqB = From.Seqs[B];
  // The word sits at A[p..] and B[q..], so the fake keeps B's copy of it. The made ranges are
  // inclusive: p = 30, q = 45 and |B| = 300 give sp<A>:0-29+sp<B>:45-299.
  Fake.Seq = SeqA.substr(0, p) + SeqB.substr(q);
  Fake.Made = "fake:sp" + std::to_string(A) + ":0-" + std::to_string(p - 1) +
              "+sp" + std::to_string(B) + ":" + std::to_string(q) + "-" +
              std::to_string(SeqB.size() - 1);
  return true;
}

}  // namespace

std::vector<MadeSpecies> MakeFakeModels(const MadeFrom &From, unsigned Count,
                                        const FakeWindow &Window) {
  std::vector<MadeSpecies> Fakes;
  if (Count == 0) return Fakes;
  const unsigned n = unsigned(From.Seqs.size());
  if (n < 2) Die("--fake_models needs at least 2 prepared species, not %u", n);
  std::vector<std::string> UpperSeqs;
  std::unordered_set<std::string> Taken;
  for (const std::string &Seq : From.Seqs) {
    UpperSeqs.push_back(Upper(Seq));
    Taken.insert(UpperSeqs.back());
  }
  for (unsigned j = 0; j < Count; ++j) {
    MadeSpecies Fake;
    unsigned Attempt = 0;
    for (;; ++Attempt) {
      if (Attempt == kMaxFakeAttempts)
        Die("Fake model %u of %u: no attempt of %u made one%s", j + 1, Count,
            kMaxFakeAttempts,
            Window.Given ? " in the identity window (--mivra_divlo, "
                           "--mivra_divhi)"
                         : "");
      unsigned A = 0, B = 0;
      if (!TryFake(From, UpperSeqs, Fake, A, B)) continue;
      // A fake equal to a species or an earlier fake is rejected; Taken holds upper-case letters.
      if (Taken.count(Upper(Fake.Seq)) != 0) continue;
      if (!Window.Given) break;
      const double Top = std::max(Identity(Fake.Seq, From.Seqs[A]),
                                  Identity(Fake.Seq, From.Seqs[B]));
      // The window is half-open, so a top identity equal to Hi fails and the attempt repeats.
      if (Top >= Window.Lo && Top < Window.Hi) break;
    }
    Taken.insert(Upper(Fake.Seq));
    Fake.Name = "fake" + std::to_string(j);
    // The abundance comes from any species, not only the parents.
    Fake.Abundance = From.Abundances[Random32() % n];
    Fakes.push_back(std::move(Fake));
  }
  return Fakes;
}

namespace {

// The first `Count` of `Items` after a partial Fisher-Yates.
std::vector<unsigned> DrawDistinct(std::vector<unsigned> Items, unsigned Count) {
  const unsigned Size = unsigned(Items.size());
  asserta(Count <= Size);
  // The swap partner comes from the untouched tail, so the first Count items are distinct; Count
  // equal to Size shuffles everything.
  for (unsigned i = 0; i < Count; ++i)
    std::swap(Items[i], Items[i + Random32() % (Size - i)]);
  Items.resize(Count);
  return Items;
}

char Substitute(char Old) {
  const char U = char(toupper((unsigned char)Old));
  // Others holds the three bases other than U, in A C G T order: an old G gives A, C, T.
  // Substituted passes only A, C, G or T letters here.
  char Others[kBaseCount - 1];
  unsigned k = 0;
  for (unsigned b = 0; b < kBaseCount; ++b)
    if (kBases[b] != U) Others[k++] = kBases[b];
  const char New = Others[Random32() % (kBaseCount - 1)];
  return islower((unsigned char)Old) ? char(tolower((unsigned char)New)) : New;
}

bool IsBase(char c) {
  const char U = char(toupper((unsigned char)c));
  return U == 'A' || U == 'C' || U == 'G' || U == 'T';
}

}  // namespace

std::string Substituted(const std::string &Seq, unsigned d, unsigned Species) {
  std::vector<unsigned> Bases;
  for (unsigned i = 0; i < Seq.size(); ++i)
    if (IsBase(Seq[i])) Bases.push_back(i);
  // d must not exceed the base letters, because DrawDistinct asserts Count <= Size.
  if (d > Bases.size())
    Die("Variant of sp%u: %u substitutions drawn, but it has %u A, C, G "
        "or T letters",
        Species, d, unsigned(Bases.size()));
  std::string Letters = Seq;
  for (unsigned Position : DrawDistinct(Bases, d))
    Letters[Position] = Substitute(Letters[Position]);
  return Letters;
}

std::vector<MadeSpecies> MakeVariants(const MadeFrom &From,
                                      const std::vector<std::string> &Names,
                                      unsigned Count, unsigned Lo, unsigned Hi,
                                      double Ratio) {
  std::vector<MadeSpecies> Variants;
  if (Count == 0) return Variants;
  asserta(Lo <= Hi && Names.size() == From.Seqs.size());
  std::vector<unsigned> All(From.Seqs.size());
  for (unsigned i = 0; i < All.size(); ++i) All[i] = i;
  // Sources are distinct, so no species gets two variants; Count must not exceed the species
  // count.
  const std::vector<unsigned> Sources = DrawDistinct(All, Count);
  for (unsigned j = 0; j < Count; ++j) {
    const unsigned S = Sources[j];
    // d lies in [Lo, Hi]: Lo 1 and Hi 2 draw Random32() % 2, giving 1 or 2.
    const unsigned d = Lo + Random32() % (Hi - Lo + 1);
    MadeSpecies V;
    V.Seq = Substituted(From.Seqs[S], d, S);
    V.Name = Names[S] + "_v" + std::to_string(j);
    V.Made = "variant:sp" + std::to_string(S) + ":" + std::to_string(d);
    V.Abundance = Ratio * From.Abundances[S];
    Variants.push_back(std::move(V));
  }
  return Variants;
}
