// A chimera detector's verdicts, read from what the detector wrote: a
// vsearch --uchimeout table (18 columns, or 17 with --uchimeout5: query
// label in column 2, Y/N/? in the last), a FASTA file of the records it
// kept or flagged, or DADA2's sequence table of what it kept (see
// score/sequence_table.h). The shape is recognised from the file itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace score {

enum class CallsShape { kUchimeOut, kUchimeOut5, kFasta, kSequenceTable };

// A FASTA or a sequence table lists what the detector kept (or flagged),
// calling every other record the other way by its absence; a table calls
// each record on a line of its own.
bool ListsRecords(CallsShape shape);

enum class Verdict { kChimera, kNotChimera, kUnsure };

struct Call {
  std::string label;  // as in the file
  std::string sequence;  // FASTA records and sequence tables only
  Verdict verdict = Verdict::kUnsure;  // tables only
  // 1-based line (table), record (FASTA) or sequence (sequence table)
  unsigned position = 0;
};

struct CallsFile {
  CallsShape shape = CallsShape::kFasta;
  // One per record or line; a sequence table's, one per sequence and
  // sample it has a count in (matched by letters only: the table's
  // numbering is its own).
  std::vector<Call> calls;
  size_t table_sequences = 0, table_samples = 0;  // a sequence table's size
};

// "vsearch --uchimeout table", "FASTA file", ...: for messages.
const char *CallsShapeName(CallsShape shape);
// "line" for tables, "record" for FASTA, "sequence" for a sequence table:
// what Call::position counts.
const char *CallsPositionName(CallsShape shape);

// Reads a calls file of any known shape, plain or gzip, from a file or a
// pipe; dies naming the file when it has none. A file that starts with '>'
// or a ';' comment (after a byte order mark and blank lines) is a FASTA; an
// empty file is a FASTA with no records: a detector that kept or flagged
// nothing writes one.
CallsFile ReadCalls(const std::string &path);

// The table reader alone, on text in memory; dies when the text is not a
// table of one of the two shapes.
CallsFile ParseUchimeTable(std::string_view text, const std::string &source);

}  // namespace score
