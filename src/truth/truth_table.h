// The truth table: one row per record a simulation wrote to --output and
// --accout, saying what each record really is. The simulation writes it
// (--truthout) and the scoring mode reads it back, both through this file,
// so the two can never disagree about the format.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace truth {

enum class TruthKind { kSpecies, kChimera };

// Percent identity of a record to one of its parent species.
struct ParentIdentity {
  std::string species;
  double identity = 0;
};

struct TruthRow {
  std::string file;  // "output" or "accout"
  unsigned index = 0;  // 0-based position of the record in that file
  TruthKind kind = TruthKind::kSpecies;
  std::optional<unsigned> iteration;  // chimeras only
  std::string abundance;  // the label's ab= text, as written there
  unsigned length = 0;
  unsigned segments = 1;
  std::string segs;  // label notation, e.g. "sp10:0-1345/sp9:1380-1520"
  std::vector<std::string> parents;  // distinct, in order of appearance
  std::vector<unsigned> breakpoints;  // chimeras only, one per later segment
  std::string top;
  double top_identity = 100.0;  // percent; written with three decimals
  std::vector<ParentIdentity> parent_identity;
  std::optional<unsigned> reads;  // with --depth only
  std::optional<std::string> derep;  // label of the dereplicated record
  std::string sequence;  // written and read back in upper case
  std::string label;  // the full FASTA label
  // The abundance the run gave the record in the community, which its reads
  // follow: a species never a parent is labelled ab=1.0 but keeps its own.
  // Empty for --accout rows, never part of the community, and for tables
  // written before the column existed. The text as written.
  std::optional<std::string> sim_abundance;

  bool operator==(const TruthRow &other) const;
};

// "<file>:<index>", the row's unique key.
std::string TruthKey(const TruthRow &row);

// The header line, with its line end.
const char *TruthHeaderLine();

// One row as a line of the table, with its line end. Tabs in the label
// become spaces; identities are rounded to three decimals.
std::string FormatTruthRow(const TruthRow &row);

// The writers of the format: the header once, then the rows in order.
void WriteTruthHeader(FILE *f);
void WriteTruthRow(FILE *f, const TruthRow &row);
void WriteTruthTable(const std::string &path, const std::vector<TruthRow> &rows);

// Whether rows read keep their letters. The letters are most of a table;
// a reader that never compares sequences leaves them out (checking their
// length all the same) and needs a fraction of the memory and time.
enum class TruthLetters { kKeep, kSkip };

// Reads a table back, plain or gzip, from a file or a pipe; a table written
// before the last column, sim_abundance, was added reads too, its rows
// without it. Dies naming the file (and the line) when the file does not
// start with either header, a line is longer than io::kMaxLineBytes, a row
// has the wrong number of columns, or a column does not hold what the
// format puts there.
std::vector<TruthRow> ReadTruthTable(const std::string &path,
                                     TruthLetters letters = TruthLetters::kKeep);
// The same on text already in memory; `source` names it in messages.
std::vector<TruthRow> ParseTruthTable(std::string_view text,
                                      const std::string &source,
                                      TruthLetters letters = TruthLetters::kKeep);

}  // namespace truth
