// The calls reader and the matching over arbitrary bytes. A calls file is
// either refused with status 1 or read; a table read must hold one call per
// non-blank line, each with the line's second column as its label. The
// calls are then matched against a small truth (with or without reads):
// again refused with status 1 or scored, one score per distinct sequence,
// and the scores must add up.
//
// Input: byte 0 picks the reading (bit 0: the whole file reader, which also
// takes FASTA and sequence tables; otherwise the table reader on the text), what a FASTA holds
// (bit 1: flagged records, else kept) and the truth (bit 2: with reads);
// the rest is the calls file.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "score/calls.h"
#include "score/match.h"
#include "score/score_table.h"
#include "fuzz_support.h"

namespace {

// Far below the reader's 16 MiB default, which would be slow to allocate
// for every input under the sanitizers; longer records are refused.
constexpr unsigned kReaderBuffer = 1u << 16;

truth::TruthRow Row(unsigned Index, bool Chimera, const std::string &Seq,
                   const std::string &Label) {
  truth::TruthRow R;
  R.file = Index < 4 ? "output" : "accout";
  R.index = Index < 4 ? Index : Index - 4;
  R.kind = Chimera ? truth::TruthKind::kChimera : truth::TruthKind::kSpecies;
  if (Chimera) {
    R.iteration = 0;
    R.segments = 2;
    R.breakpoints = {1};
    R.top_identity = 90.5;
  }
  R.length = unsigned(Seq.size());
  R.sequence = Seq;
  R.label = Label;
  return R;
}

// Labels with white space, a ";size=" inside and a repeated sequence, an
// accepted chimera, and (with reads) two rows in one dereplicated record.
std::vector<truth::TruthRow> Truth(bool WithReads) {
  std::vector<truth::TruthRow> T = {
      Row(0, false, "ACGT", "a"), Row(1, false, "GGCC", "b c"),
      Row(2, true, "ACCC", "x;size=2"), Row(3, true, "ACGT", "d"),
      Row(4, true, "TTTT", "e")};
  if (WithReads) {
    for (truth::TruthRow &R : T) R.reads = 1;
    T[0].derep = "a";
    T[1].derep = "b_c";
    T[3].derep = "a";
  }
  return T;
}

// The table reader's answer, line by line, written out plainly.
void CheckTable(const std::string &Text, const score::CallsFile &Calls) {
  size_t Next = 0;
  size_t Begin = 0;
  while (Begin < Text.size()) {
    size_t End = Text.find('\n', Begin);
    if (End == std::string::npos) End = Text.size();
    std::string Line = Text.substr(Begin, End - Begin);
    Begin = End + 1;
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Line.empty()) continue;
    const size_t First = Line.find('\t');
    const size_t Second = Line.find('\t', First + 1);
    if (First == std::string::npos || Second == std::string::npos) abort();
    if (Next >= Calls.calls.size() ||
        Calls.calls[Next].label != Line.substr(First + 1, Second - First - 1))
      abort();
    ++Next;
  }
  if (Next != Calls.calls.size()) abort();
}

void CheckScores(const std::vector<truth::TruthRow> &T,
                 const std::vector<score::ScoredRecord> &Scored) {
  const std::vector<score::ScoreLine> Lines = score::TallyScores(T, Scored);
  const score::ScoreCounts &All = Lines.at(0).counts;
  if (All.tp + All.fp + All.fn + All.tn + All.unsure != Scored.size()) abort();
  (void)score::FormatScoreTsv(Lines);
  (void)score::FormatScoreText(Lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size < 1) return 0;
  const bool WholeFile = Data[0] & 1;
  const score::FastaMeaning Meaning = (Data[0] & 2) ? score::FastaMeaning::kFlagged
                                                   : score::FastaMeaning::kKept;
  const std::vector<truth::TruthRow> T = Truth(Data[0] & 4);
  const std::string Text(reinterpret_cast<const char *>(Data + 1), Size - 1);
  const std::string Path = fuzzing::WorkDir() + "/calls";

  fuzzing::ResetProcessState();
  SetSFastaBufferSizeForTest(kReaderBuffer);
  score::CallsFile Calls;
  int Status;
  if (WholeFile) {
    fuzzing::WriteBytes(Path, Data + 1, Size - 1);
    Status = fuzzing::RunCatchingExit([&] { Calls = score::ReadCalls(Path); });
  } else {
    Status = fuzzing::RunCatchingExit(
        [&] { Calls = score::ParseUchimeTable(Text, "calls"); });
  }
  fuzzing::ResetProcessState();
  if (Status != -1) {
    if (Status != 1) abort();
    return 0;
  }
  if (!score::ListsRecords(Calls.shape)) CheckTable(Text, Calls);

  score::MatchResult Match;
  score::MatchOptions Options;
  Options.meaning = Meaning;
  Status = fuzzing::RunCatchingExit(
      [&] { Match = score::MatchCalls(T, Calls, Options, "calls"); });
  fuzzing::ResetProcessState();
  if (Status != -1) {
    if (Status != 1) abort();
    return 0;
  }
  // Records with the same letters are scored once: a FASTA scores every
  // distinct sequence of the input, a table at most one per line, and the
  // records behind the scores are all those read and called.
  const std::vector<size_t> Input = score::InputRows(T, Match.input);
  std::vector<std::string> Letters;
  for (size_t Row : Input) Letters.push_back(T[Row].sequence);
  std::sort(Letters.begin(), Letters.end());
  const size_t Distinct =
      size_t(std::unique(Letters.begin(), Letters.end()) - Letters.begin());
  if (Match.input_records != Input.size() || Match.missing != 0) abort();
  if (score::ListsRecords(Calls.shape)) {
    if (Match.scored.size() != Distinct || Match.other_records != 0) abort();
  } else if (Match.scored.size() > Calls.calls.size()) {
    abort();
  }
  if (Match.scored_records != Input.size() + Match.other_records) abort();
  CheckScores(T, Match.scored);
  return 0;
}
