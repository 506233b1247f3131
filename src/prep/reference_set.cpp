#include "prep/reference_set.h"

#include <algorithm>
#include <unordered_map>

#include "io/letters.h"
#include "util/options.h"
#include "util/random.h"

static constexpr const char *kAssertModule = "prep";

void ReadReferences(const std::string &FileName, SeqDB &DB) {
  // Gaps are dropped: a prepared species is an unaligned sequence. Labels
  // stay whole: the map keeps the original label in full.
  FastaReadOptions Options;
  Options.MinLength = opt_minlen;
  Options.MaxLength = opt_maxlen;
  Options.TruncLabels = false;
  Options.Forgiving = true;
  DB.FromFasta(FileName, false, Options);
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
