/*
 * Parses --abfile profiles, from a file or from text, into a table keyed by a label's first word.
 * Both entry points give a line reader to ParseLines. ParseLines skips blank and '#' lines and
 * passes each other line to ParseLine. ParseLine checks the two columns, the word and the
 * abundance, then inserts the pair. A bad line ends the run through Die, naming the source and the
 * line number.
 */
#include "prep/abundance_table.h"

#include <string_view>

#include "io/line_reader.h"
#include "util/decimal.h"
#include "util/log.h"

namespace {

constexpr const char *kBlanks = " \t\r\n\v\f";

std::string_view Trim(std::string_view Text) {
  const size_t First = Text.find_first_not_of(kBlanks);
  // A line that is all blanks trims to an empty view, and ParseLines skips such lines.
  if (First == std::string_view::npos) return std::string_view();
  const size_t Last = Text.find_last_not_of(kBlanks);
  return Text.substr(First, Last - First + 1);
}

bool HasSpace(std::string_view Text) {
  return Text.find_first_of(kBlanks) != std::string_view::npos;
}

// The whole text must be a decimal number: "12abc", "0x10" and "inf" are
// typing errors, not abundances.
bool ParsePositive(std::string_view Text, double &Value) {
  return ParseDecimalDouble(Text, Value) && Value > 0.0;
}

void ParseLine(std::string_view Line, unsigned LineNumber,
               const std::string &SourceName, AbundanceTable &Table) {
  const size_t Tab = Line.find('\t');
  // The line must hold exactly one tab. "a\t1\t2" has a second tab and fails.
  const bool TwoColumns = Tab != std::string_view::npos &&
                          Line.find('\t', Tab + 1) == std::string_view::npos;
  // Without two columns the word is empty, so the check below reports the malformed line.
  const std::string Word(TwoColumns ? Trim(Line.substr(0, Tab)) : "");
  if (Word.empty() || HasSpace(Word))
    Die("--abfile %s line %u: expected a label's first word, a tab and an "
        "abundance, got '%s'",
        SourceName.c_str(), LineNumber, std::string(Line).c_str());
  // This runs only when a tab was found, because the word check above dies otherwise, so Tab + 1
  // is inside the line.
  const std::string_view AbText = Trim(Line.substr(Tab + 1));
  double Ab = 0.0;
  if (!ParsePositive(AbText, Ab))
    Die("--abfile %s line %u: abundance of '%s' must be a number above 0, "
        "got '%s'",
        SourceName.c_str(), LineNumber, Word.c_str(),
        std::string(AbText).c_str());
  // emplace leaves an existing entry in place and reports false, so a repeated word is caught
  // here.
  if (!Table.emplace(Word, Ab).second)
    Die("--abfile %s line %u: '%s' is listed twice", SourceName.c_str(),
        LineNumber, Word.c_str());
}

AbundanceTable ParseLines(io::LineReader &Lines,
                          const std::string &SourceName) {
  AbundanceTable Table;
  std::string_view Line;
  while (Lines.Next(Line)) {
    // '#' is tested on the untrimmed line, so only a '#' in the first column marks a comment. "
    // #x" is parsed as data.
    if (Trim(Line).empty() || Line[0] == '#') continue;
    ParseLine(Line, Lines.LineNumber(), SourceName, Table);
  }
  return Table;
}

}  // namespace

AbundanceTable ParseAbundanceTable(const std::string &Text,
                                   const std::string &SourceName) {
  io::LineReader Lines = io::LineReader::OfText(Text, SourceName);
  return ParseLines(Lines, SourceName);
}

AbundanceTable ReadAbundanceTable(const std::string &FileName) {
  io::LineReader Lines = io::LineReader::OfFile(FileName);
  return ParseLines(Lines, FileName);
}
