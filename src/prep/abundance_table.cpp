#include "prep/abundance_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "util/files.h"
#include "util/log.h"

namespace {

constexpr const char *kBlanks = " \t\r\n\v\f";

std::string Trim(const std::string &Text) {
  const size_t First = Text.find_first_not_of(kBlanks);
  if (First == std::string::npos) return std::string();
  const size_t Last = Text.find_last_not_of(kBlanks);
  return Text.substr(First, Last - First + 1);
}

bool HasSpace(const std::string &Text) {
  return Text.find_first_of(kBlanks) != std::string::npos;
}

// The whole text must be the number: strtod alone would take "12abc" as 12.
bool ParsePositive(const std::string &Text, double &Value) {
  if (Text.empty() || Text.find('\0') != std::string::npos) return false;
  char *End = nullptr;
  Value = strtod(Text.c_str(), &End);
  return *End == '\0' && std::isfinite(Value) && Value > 0.0;
}

void ParseLine(const std::string &Line, unsigned LineNumber,
               const std::string &SourceName, AbundanceTable &Table) {
  const size_t Tab = Line.find('\t');
  const bool TwoColumns =
      Tab != std::string::npos && Line.find('\t', Tab + 1) == std::string::npos;
  const std::string Word = TwoColumns ? Trim(Line.substr(0, Tab)) : "";
  if (Word.empty() || HasSpace(Word))
    Die("--abfile %s line %u: expected a label's first word, a tab and an "
        "abundance, got '%s'",
        SourceName.c_str(), LineNumber, Line.c_str());
  const std::string AbText = Trim(Line.substr(Tab + 1));
  double Ab = 0.0;
  if (!ParsePositive(AbText, Ab))
    Die("--abfile %s line %u: abundance of '%s' must be a number above 0, "
        "got '%s'",
        SourceName.c_str(), LineNumber, Word.c_str(), AbText.c_str());
  if (!Table.emplace(Word, Ab).second)
    Die("--abfile %s line %u: '%s' is listed twice", SourceName.c_str(),
        LineNumber, Word.c_str());
}

}  // namespace

AbundanceTable ParseAbundanceTable(const std::string &Text,
                                   const std::string &SourceName) {
  AbundanceTable Table;
  unsigned LineNumber = 0;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string::npos) End = Text.size();
    std::string Line = Text.substr(Start, End - Start);
    Start = End + 1;
    ++LineNumber;
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (Trim(Line).empty() || Line[0] == '#') continue;
    ParseLine(Line, LineNumber, SourceName, Table);
  }
  return Table;
}

AbundanceTable ReadAbundanceTable(const std::string &FileName) {
  FILE *f = OpenStdioFile(FileName);
  const int64_t Size = GetFileSize(f);
  std::string Text(size_t(Size), '\0');
  // Read in pieces: the file layer counts bytes in int.
  constexpr int64_t kChunk = 1 << 30;
  for (int64_t Pos = 0; Pos < Size; Pos += kChunk) {
    const int64_t Bytes = std::min(kChunk, Size - Pos);
    ReadStdioFile(f, Pos, &Text[size_t(Pos)], int(Bytes));
  }
  CloseStdioFile(f);
  return ParseAbundanceTable(Text, FileName);
}
