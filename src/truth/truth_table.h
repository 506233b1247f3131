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

// The abundance of one of a chimera's parent species.
struct ParentAbundance {
  std::string species;
  double value = 0;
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
  // A chimera's parents' abundances (one per distinct parent, in `parents`
  // order) and its own: in reads where the row has reads, else as
  // simulated; none for species and where they are not known. The skew
  // column is computed from them (truth/skew.h).
  std::vector<ParentAbundance> parent_abundance;
  std::optional<double> chimera_abundance;
  // A species that is no reference (--prepare --fake_models, --variants):
  // the made= field of its species label, what it was made from
  // ("fake:sp2:0-347+sp9:403-1512", "variant:sp4:3"); empty otherwise.
  std::string made_from;
  // The sample the record belongs to, in a table of a --samples run (the
  // `sample` column, last); empty in a one-sample table.
  std::string sample;

  bool operator==(const TruthRow &other) const;
};

// Whether a table has the `sample` column: a --samples run's table has it,
// a one-sample run's does not. The reader tells them apart by the header.
enum class TruthSamples { kNone, kColumn };

// A simulated (single-precision) abundance as the skew columns hold it: its
// shortest decimal text that reads back to the same float (6 to 9 digits),
// read as a double. The skew is computed from these, so that it is the one
// anyone gets from the written columns.
double AbundanceAsWritten(float abundance);

// "<file>:<index>", the row's unique key.
std::string TruthKey(const TruthRow &row);

// The header line, with its line end.
std::string TruthHeaderLine(TruthSamples samples = TruthSamples::kNone);

// One row as a line of the table, with its line end. Tabs in the label
// become spaces; identities are rounded to three decimals.
std::string FormatTruthRow(const TruthRow &row,
                           TruthSamples samples = TruthSamples::kNone);

// The writers of the format: the header once, then the rows in order.
void WriteTruthHeader(FILE *f, TruthSamples samples = TruthSamples::kNone);
void WriteTruthRow(FILE *f, const TruthRow &row,
                   TruthSamples samples = TruthSamples::kNone);
void WriteTruthTable(const std::string &path, const std::vector<TruthRow> &rows,
                     TruthSamples samples = TruthSamples::kNone);

// Whether rows read keep their letters. The letters are most of a table;
// a reader that never compares sequences leaves them out (checking their
// length all the same) and needs a fraction of the memory and time.
enum class TruthLetters { kKeep, kSkip };

// Reads a table back, plain or gzip, from a file or a pipe; a table written
// before sim_abundance was added (18 columns) or before the skew columns
// after it (19) reads too, its rows without them. Dies naming the file (and
// the line) when the file does not start with one of the headers, a line is
// longer than io::kMaxLineBytes, a row has the wrong number of columns, or a
// column does not hold what the format puts there.
std::vector<TruthRow> ReadTruthTable(const std::string &path,
                                     TruthLetters letters = TruthLetters::kKeep);
// The same on text already in memory; `source` names it in messages.
std::vector<TruthRow> ParseTruthTable(std::string_view text,
                                      const std::string &source,
                                      TruthLetters letters = TruthLetters::kKeep);

}  // namespace truth
