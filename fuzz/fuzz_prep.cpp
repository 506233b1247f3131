// The text inputs of --prepare: the --abfile parser and the first word of a
// reference label. Whatever the bytes:
// - the parser returns or stops with a fatal error; a table it returns has
//   non-empty single-word keys and finite abundances above 0, is read back
//   unchanged from its own written form, and scales to abundances that the
//   simulation's label parser reads back above 0;
// - each line taken as a label gives a first word without white space that
//   starts the label after its leading white space, and a species name that
//   the simulation's label parser reads back from a prepared label.
//
// Input: the bytes are the --abfile text; its lines are also the labels.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "prep/abundance_models.h"
#include "prep/abundance_table.h"
#include "prep/reference_names.h"
#include "sim/segment_ranges.h"

namespace {

bool IsBlank(char c) { return strchr(" \t\r\n\v\f", c) != nullptr && c != 0; }

std::string WriteTable(const AbundanceTable &Table) {
  std::string Text;
  char Number[40];
  for (const auto &Entry : Table) {
    snprintf(Number, sizeof Number, "%.17g", Entry.second);
    Text += Entry.first + "\t" + Number + "\n";
  }
  return Text;
}

void CheckTable(const AbundanceTable &Table) {
  // A key holding a NUL can never name a species (labels end at NUL), and a
  // key starting with '#' (after leading white space in the input) would
  // be written back as a comment line: neither survives the round trip.
  for (const auto &Entry : Table)
    if (Entry.first.find('\0') != std::string::npos || Entry.first[0] == '#') return;
  std::vector<double> Abs;
  for (const auto &Entry : Table) {
    if (Entry.first.empty()) abort();
    for (char c : Entry.first)
      if (IsBlank(c)) abort();
    if (!std::isfinite(Entry.second) || !(Entry.second > 0.0)) abort();
    Abs.push_back(Entry.second);
  }
  AbundanceTable Again;
  if (fuzzing::RunCatchingExit([&] {
        Again = ParseAbundanceTable(WriteTable(Table), "again");
      }) != -1)
    abort();
  if (Again != Table) abort();
  if (Abs.empty()) return;
  const WrittenAbundances W =
      ScaleAbundances(Abs, std::vector<unsigned>(Abs.size(), 1500));
  for (const std::string &Text : W.Texts) {
    const float Ab = GetAbFromLabel("sp0/ab=" + Text + "/name=x");
    if (!(Ab > 0.0f) || !std::isfinite(Ab)) abort();
  }
}

void CheckLabel(const std::string &Label) {
  const std::string Word = FirstLabelWord(Label);
  size_t Start = 0;
  while (Start < Label.size() && IsBlank(Label[Start])) ++Start;
  if (Label.compare(Start, Word.size(), Word) != 0) abort();
  for (char c : Word)
    if (IsBlank(c)) abort();
  if (Start + Word.size() < Label.size() && !IsBlank(Label[Start + Word.size()]))
    abort();
  const std::string Name = SpeciesNameFromLabel(Label);
  if (Name.find('/') != std::string::npos) abort();
  // A clustered reference's size= annotation is left out of the name, so
  // that the only ;size= a record carries is the one the run draws;
  // otherwise the name is the word with '/' made '_'.
  if (Name.find(";size=") != std::string::npos) abort();
  if (HasSizeAnnotation(Label) ? Name.size() >= Word.size()
                               : Name.size() != Word.size())
    abort();
  // A NUL cannot come out of the FASTA reader, which ends labels there.
  if (Name.find('\0') != std::string::npos) return;
  ParsedLabel P;
  if (fuzzing::RunCatchingExit([&] { P = ParseLabel("sp0/ab=1000/name=" + Name); }) != -1)
    abort();
  if (!P.IsSpecies || P.Id != 0 || P.Ab != 1000.0f || P.Name != Name) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const std::string Text(reinterpret_cast<const char *>(Data), Size);
  fuzzing::ResetProcessState();
  AbundanceTable Table;
  const int Status = fuzzing::RunCatchingExit(
      [&] { Table = ParseAbundanceTable(Text, "fuzz.tsv"); });
  fuzzing::ResetProcessState();
  if (Status == -1) CheckTable(Table);
  fuzzing::ResetProcessState();
  size_t Start = 0;
  while (Start <= Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string::npos) End = Text.size();
    CheckLabel(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  fuzzing::ResetProcessState();
  return 0;
}
