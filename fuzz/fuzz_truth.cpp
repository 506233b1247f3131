// The truth table reader over arbitrary bytes. It either refuses the text
// (a fatal error, status 1) or returns rows that the writer can write; what
// it writes must read back as the same rows and write again byte for byte
// the same, so that a table passed through the two is stable.
//
// Input: the table text.
#include <cstdlib>
#include <string>
#include <vector>

#include "eval/truth_table.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const std::string Text(reinterpret_cast<const char *>(Data), Size);
  fuzzing::ResetProcessState();
  std::vector<eval::TruthRow> Rows;
  int Status = fuzzing::RunCatchingExit(
      [&] { Rows = eval::ParseTruthTable(Text, "fuzz.tsv"); });
  fuzzing::ResetProcessState();
  if (Status != -1) {
    if (Status != 1) abort();
    return 0;
  }
  std::string Written = eval::TruthHeaderLine();
  for (const eval::TruthRow &Row : Rows) Written += eval::FormatTruthRow(Row);
  std::vector<eval::TruthRow> Again;
  Status = fuzzing::RunCatchingExit(
      [&] { Again = eval::ParseTruthTable(Written, "again.tsv"); });
  fuzzing::ResetProcessState();
  if (Status != -1 || !(Again == Rows)) abort();
  std::string Rewritten = eval::TruthHeaderLine();
  for (const eval::TruthRow &Row : Again) Rewritten += eval::FormatTruthRow(Row);
  if (Rewritten != Written) abort();
  return 0;
}
