// The truth table reader over arbitrary bytes. It either refuses the text
// (a fatal error, status 1) or returns rows that the writer can write; what
// it writes must read back as the same rows and write again byte for byte
// the same, so that a table passed through the two is stable. Read without
// its letters, the text gives the same rows but for their sequences.
//
// Input: the table text.
#include <cstdlib>
#include <string>
#include <vector>

#include "truth/truth_table.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const std::string Text(reinterpret_cast<const char *>(Data), Size);
  fuzzing::ResetProcessState();
  std::vector<truth::TruthRow> Rows;
  int Status = fuzzing::RunCatchingExit(
      [&] { Rows = truth::ParseTruthTable(Text, "fuzz.tsv"); });
  fuzzing::ResetProcessState();
  if (Status != -1) {
    if (Status != 1) abort();
    return 0;
  }
  // Leaving the letters out changes nothing else.
  std::vector<truth::TruthRow> Skipped;
  Status = fuzzing::RunCatchingExit([&] {
    Skipped = truth::ParseTruthTable(Text, "fuzz.tsv", truth::TruthLetters::kSkip);
  });
  fuzzing::ResetProcessState();
  if (Status != -1 || Skipped.size() != Rows.size()) abort();
  for (size_t i = 0; i < Rows.size(); ++i) {
    if (!Skipped[i].sequence.empty()) abort();
    Skipped[i].sequence = Rows[i].sequence;
    if (!(Skipped[i] == Rows[i])) abort();
  }
  std::string Written = truth::TruthHeaderLine();
  for (const truth::TruthRow &Row : Rows) Written += truth::FormatTruthRow(Row);
  std::vector<truth::TruthRow> Again;
  Status = fuzzing::RunCatchingExit(
      [&] { Again = truth::ParseTruthTable(Written, "again.tsv"); });
  fuzzing::ResetProcessState();
  if (Status != -1 || !(Again == Rows)) abort();
  std::string Rewritten = truth::TruthHeaderLine();
  for (const truth::TruthRow &Row : Again) Rewritten += truth::FormatTruthRow(Row);
  if (Rewritten != Written) abort();
  return 0;
}
