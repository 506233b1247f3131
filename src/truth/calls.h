// A chimera detector's verdicts, read from what the detector wrote: a
// vsearch --uchimeout table (18 columns, or 17 with --uchimeout5: query
// label in column 2, Y/N/? in the last), or a FASTA file of the records it
// kept or flagged. The shape is recognised from the file itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace truth {

enum class CallsShape { kUchimeOut, kUchimeOut5, kFasta };

enum class Verdict { kChimera, kNotChimera, kUnsure };

struct Call {
  std::string label;  // as in the file
  std::string sequence;  // FASTA records only
  Verdict verdict = Verdict::kUnsure;  // tables only
  unsigned position = 0;  // 1-based line (table) or record (FASTA)
};

struct CallsFile {
  CallsShape shape = CallsShape::kFasta;
  std::vector<Call> calls;
};

// "vsearch --uchimeout table", "FASTA file", ...: for messages.
const char *CallsShapeName(CallsShape shape);
// "line" for tables, "record" for FASTA: what Call::position counts.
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

}  // namespace truth
