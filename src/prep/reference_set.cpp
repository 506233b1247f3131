#include "prep/reference_set.h"

#include <algorithm>
#include <unordered_map>

#include "io/letters.h"
#include "prep/reference_names.h"
#include "util/log.h"
#include "util/random.h"

static constexpr const char *kAssertModule = "prep";

namespace {

// Nucleotides and the IUPAC codes for their mixtures, in either case: what
// a nucleotide reference may hold. Anything else (E, F, I, L, P, Q, X, ...)
// means a protein file was given, which would make meaningless species.
bool IsNucleotideCode(char c) {
  switch (c | 0x20) {
    case 'a': case 'c': case 'g': case 't': case 'u': case 'r': case 'y':
    case 's': case 'w': case 'k': case 'm': case 'b': case 'd': case 'h':
    case 'v': case 'n':
      return true;
    default:
      return false;
  }
}

void CheckReferenceLetters(const std::string &FileName, const SeqDB &DB) {
  for (unsigned i = 0; i < DB.GetSeqCount(); ++i) {
    const char *Seq = DB.GetSeq(i);
    for (unsigned p = 0; p < DB.GetSeqLength(i); ++p)
      if (!IsNucleotideCode(Seq[p]))
        Die("Record >%s of %s holds '%c', which is not a nucleotide or an "
            "IUPAC code: --prepare takes nucleotide references",
            DB.GetLabel(i), FileName.c_str(), Seq[p]);
  }
}

uint64_t CountUracils(const SeqDB &DB) {
  uint64_t Count = 0;
  for (unsigned i = 0; i < DB.GetSeqCount(); ++i) {
    const char *Seq = DB.GetSeq(i);
    for (unsigned p = 0; p < DB.GetSeqLength(i); ++p)
      Count += (Seq[p] | 0x20) == 'u';
  }
  return Count;
}

unsigned CountEmpty(const SeqDB &DB) {
  unsigned Count = 0;
  for (unsigned i = 0; i < DB.GetSeqCount(); ++i)
    Count += DB.GetSeqLength(i) == 0;
  return Count;
}

bool NeedsRewrite(const SeqDB &DB) {
  return CountEmpty(DB) > 0 || CountUracils(DB) > 0;
}

// RNA-style references are written as DNA (U as T, case kept), so that
// deduplication, the aligner and the letter matching of --score all see one
// sequence; a record with no letters is never a species.
void RewriteReferences(const SeqDB &Read, SeqDB &DB) {
  DB.Init(true);
  std::string Letters;
  for (unsigned i = 0; i < Read.GetSeqCount(); ++i) {
    const unsigned L = Read.GetSeqLength(i);
    if (L == 0) continue;
    Letters.assign(Read.GetSeq(i), L);
    for (char &c : Letters)
      if (c == 'U') c = 'T';
      else if (c == 'u') c = 't';
    DB.AddSeq(Read.GetLabel(i), Letters.data(), L);
  }
}

void WarnAboutReferences(const std::string &FileName, const SeqDB &Read) {
  if (const uint64_t Uracils = CountUracils(Read))
    Warning("%llu letters U in %s written as T (the species are DNA)",
            (unsigned long long)Uracils, FileName.c_str());
  if (const unsigned Empty = CountEmpty(Read))
    Warning("%u records of %s without letters skipped", Empty,
            FileName.c_str());
  unsigned Sized = 0;
  for (unsigned i = 0; i < Read.GetSeqCount(); ++i)
    Sized += HasSizeAnnotation(Read.GetLabel(i));
  if (Sized > 0)
    Warning("%u reference names in %s carry a size= annotation, left out of "
            "the species names (--mapout keeps the labels whole)",
            Sized, FileName.c_str());
}

}  // namespace

void ReadReferences(const std::string &FileName, unsigned MinLength,
                    unsigned MaxLength, SeqDB &DB) {
  // Gaps are dropped: a prepared species is an unaligned sequence. Labels
  // stay whole: the map keeps the original label in full.
  FastaReadOptions Options;
  Options.MinLength = MinLength;
  Options.MaxLength = MaxLength;
  Options.TruncLabels = false;
  Options.Forgiving = true;
  DB.FromFasta(FileName, false, Options);
  CheckReferenceLetters(FileName, DB);
  WarnAboutReferences(FileName, DB);
  if (NeedsRewrite(DB)) {
    // Read once (the file may be a pipe), rewritten from a copy.
    SeqDB Read;
    Read.Init(true);
    for (unsigned i = 0; i < DB.GetSeqCount(); ++i)
      Read.AddSeq(DB.GetLabel(i), DB.GetSeq(i), DB.GetSeqLength(i));
    RewriteReferences(Read, DB);
  }
}

std::vector<unsigned> FirstWithSameLetters(const SeqDB &DB) {
  const unsigned N = DB.GetSeqCount();
  std::vector<unsigned> First(N);
  std::unordered_map<std::string, unsigned> Seen;
  Seen.reserve(N);
  std::string Key;
  for (unsigned i = 0; i < N; ++i) {
    io::SameLettersKey(std::string_view(DB.GetSeq(i), DB.GetSeqLength(i)), Key);
    First[i] = Seen.emplace(Key, i).first->second;
  }
  return First;
}

std::vector<unsigned> DistinctReferences(const SeqDB &DB) {
  const std::vector<unsigned> First = FirstWithSameLetters(DB);
  std::vector<unsigned> Kept;
  for (unsigned i = 0; i < First.size(); ++i)
    if (First[i] == i) Kept.push_back(i);
  return Kept;
}

void SampleReferences(std::vector<unsigned> &Indexes, unsigned N) {
  const unsigned Size = unsigned(Indexes.size());
  asserta(N >= 1 && N <= Size);
  for (unsigned i = 0; i < N; ++i) {
    const unsigned j = i + Random32() % (Size - i);
    std::swap(Indexes[i], Indexes[j]);
  }
  Indexes.resize(N);
  std::sort(Indexes.begin(), Indexes.end());
}
