#include "score/calls.h"

#include "io/byte_source.h"
#include "io/line_reader.h"
#include "score/sequence_table.h"
#include "seq/sfasta.h"
#include "util/log.h"

namespace score {

namespace {

constexpr unsigned kUchimeOutColumns = 18;
constexpr unsigned kUchimeOut5Columns = 17;  // without the top parent
constexpr unsigned kQueryColumn = 1;
// The shape is decided by the first byte that is not white space; the look
// ahead doubles from the first size while there is only white space.
constexpr size_t kShapeProbeBytes = 4096;
constexpr size_t kMaxShapeProbeBytes = size_t(16) << 20;

bool ParseVerdict(std::string_view text, Verdict &verdict) {
  if (text == "Y")
    verdict = Verdict::kChimera;
  else if (text == "N")
    verdict = Verdict::kNotChimera;
  else if (text == "?")
    verdict = Verdict::kUnsure;
  else
    return false;
  return true;
}

[[noreturn]] void DieUnknownShape(const std::string &source) {
  Die("%s is neither a vsearch --uchimeout table (%u tab-separated columns, "
      "or %u with --uchimeout5, the last Y, N or ?) nor a FASTA file",
      source.c_str(), kUchimeOutColumns, kUchimeOut5Columns);
}

// Whether the data starts as FASTA does: with '>' or a ';' comment after
// what a FASTA reader skips (a byte order mark and white space). No data at
// all is a FASTA with no records: a detector that kept or flagged nothing
// writes one. Looks only as far as the first byte that decides.
bool StartsAsFasta(io::ByteSource &source) {
  constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";
  size_t bytes = kShapeProbeBytes;
  for (;;) {
    std::string_view start = source.Peek(bytes);
    if (start.substr(0, kByteOrderMark.size()) == kByteOrderMark)
      start.remove_prefix(kByteOrderMark.size());
    const size_t first = start.find_first_not_of(" \t\r\n\v\f");
    if (first != std::string_view::npos)
      return start[first] == '>' || start[first] == ';';
    // All white space so far: at the end of the data, or past the longest
    // start a FASTA reader would hold, the data has no record.
    if (start.size() < bytes || bytes >= kMaxShapeProbeBytes) return true;
    bytes *= 2;
  }
}

CallsFile ReadFastaCalls(io::ByteSource &&source) {
  CallsFile file;
  file.shape = CallsShape::kFasta;
  SFasta reader;
  // Every record the detector wrote is a call: no length filter, labels whole.
  FastaReadOptions options;
  options.MinLength = 0;
  options.MaxLength = 0;
  options.TruncLabels = false;
  options.Forgiving = true;
  reader.Open(std::move(source), options);
  while (const char *letters = reader.GetNextSeqLo()) {
    Call call;
    call.label = reader.m_Label;
    call.sequence.assign(letters, reader.m_SeqLength);
    call.position = unsigned(file.calls.size() + 1);
    file.calls.push_back(std::move(call));
  }
  return file;
}

CallsFile ReadUchimeLines(io::LineReader &lines, const std::string &source) {
  CallsFile file;
  std::string_view line;
  std::vector<std::string_view> fields;
  size_t columns = 0;
  while (lines.Next(line)) {
    // A blank line (one left by hand at the end, say) says nothing.
    if (line.empty()) continue;
    io::SplitTabs(line, fields);
    Call call;
    const bool verdict_ok = ParseVerdict(fields.back(), call.verdict);
    if (columns == 0) {
      // The first row decides the shape; the others must follow it.
      if (!verdict_ok || (fields.size() != kUchimeOutColumns &&
                          fields.size() != kUchimeOut5Columns))
        DieUnknownShape(source);
      columns = fields.size();
      file.shape = columns == kUchimeOutColumns ? CallsShape::kUchimeOut
                                                : CallsShape::kUchimeOut5;
    }
    if (fields.size() != columns)
      Die("Calls table %s, line %u: %u columns, the first row has %u",
          source.c_str(), lines.LineNumber(), unsigned(fields.size()),
          unsigned(columns));
    if (!verdict_ok)
      Die("Calls table %s, line %u: last column '%.20s' is not Y, N or ?",
          source.c_str(), lines.LineNumber(),
          std::string(fields.back()).c_str());
    call.label = std::string(fields[kQueryColumn]);
    call.position = lines.LineNumber();
    file.calls.push_back(std::move(call));
  }
  if (columns == 0) DieUnknownShape(source);
  return file;
}

// One call per sequence and sample with a count, labelled
// "seq<j>;sample=<name>" (j the sequence's place in the table, from 1).
CallsFile TableCalls(const SequenceTable &table) {
  CallsFile file;
  file.shape = CallsShape::kSequenceTable;
  file.table_sequences = table.sequences.size();
  file.table_samples = table.samples.size();
  for (const SequenceTable::Cell &cell : table.present) {
    Call call;
    call.label = "seq" + std::to_string(cell.sequence + 1) +
                 ";sample=" + table.samples[cell.sample];
    call.sequence = table.sequences[cell.sequence];
    call.position = unsigned(cell.sequence + 1);
    file.calls.push_back(std::move(call));
  }
  return file;
}

// A sequence table says which it is in its first two lines, which may be
// long (a header of a thousand 250-letter sequences): looks as far as
// they end, or as a line may reach.
TableOrientation PeekTableOrientation(io::ByteSource &source) {
  size_t bytes = kShapeProbeBytes;
  for (;;) {
    std::string_view start = source.Peek(bytes);
    const size_t first_end = start.find('\n');
    const size_t second_end = first_end == std::string_view::npos
                                  ? std::string_view::npos
                                  : start.find('\n', first_end + 1);
    const bool whole = start.size() < bytes || bytes >= io::kMaxLineBytes;
    if (second_end != std::string_view::npos || whole) {
      auto trimmed = [](std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
      };
      const std::string_view header = trimmed(start.substr(0, first_end));
      const std::string_view second =
          first_end == std::string_view::npos
              ? std::string_view()
              : trimmed(start.substr(first_end + 1, second_end - first_end - 1));
      return SequenceTableOrientation(header, second);
    }
    bytes *= 2;
  }
}

}  // namespace

const char *CallsShapeName(CallsShape shape) {
  switch (shape) {
    case CallsShape::kUchimeOut:
      return "vsearch --uchimeout table";
    case CallsShape::kUchimeOut5:
      return "vsearch --uchimeout5 table";
    case CallsShape::kSequenceTable:
      return "sequence table";
    case CallsShape::kFasta:
      break;
  }
  return "FASTA file";
}

const char *CallsPositionName(CallsShape shape) {
  switch (shape) {
    case CallsShape::kFasta:
      return "record";
    case CallsShape::kSequenceTable:
      return "sequence";
    default:
      return "line";
  }
}

bool ListsRecords(CallsShape shape) {
  return shape == CallsShape::kFasta || shape == CallsShape::kSequenceTable;
}

CallsFile ParseUchimeTable(std::string_view text, const std::string &source) {
  io::LineReader lines = io::LineReader::OfText(text, source);
  return ReadUchimeLines(lines, source);
}

CallsFile ReadCalls(const std::string &path) {
  // Opened once and looked at, so that a pipe reads as a file does.
  io::ByteSource source;
  source.Open(path);
  if (StartsAsFasta(source)) return ReadFastaCalls(std::move(source));
  const TableOrientation orientation = PeekTableOrientation(source);
  io::LineReader lines = io::LineReader::OfSource(std::move(source));
  if (orientation != TableOrientation::kNone)
    return TableCalls(ReadSequenceTable(lines, orientation, path));
  return ReadUchimeLines(lines, path);
}

}  // namespace score
