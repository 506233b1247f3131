/*
 * Reads a sequence table as R writes it and reduces it to its sequences, its samples, and the
 * cells with a count above zero. SequenceTableOrientation inspects the first two lines to tell
 * samples-in-rows from sequences-in-rows. ReadSequenceTable then reads the whole table, relying on
 * the caller's orientation to know whether the row names or the column names are the sequences.
 * Fields splits on the separator the header shows and strips enclosing quotes. IsSequence decides
 * which names count as nucleotide strings.
 */
#include "score/sequence_table.h"

#include <algorithm>
#include <vector>

#include "util/decimal.h"
#include "util/log.h"

namespace score {

namespace {

// Shorter than any amplicon a study reads, longer than a sample name made
// of those letters is likely to be.
constexpr size_t kMinSequenceLetters = 20;
// Upper- and lower-case nucleotide and IUPAC letters. Any other character, such as a digit or '-',
// keeps a field from counting as a sequence.
constexpr std::string_view kNucleotides = "ACGTUNRYSWKMBDHVacgtunryswkmbdhv";

// R's write.csv separates with commas and quotes names; write.table with
// sep = "\t" separates with tabs and quotes names unless quote = FALSE.
char Separator(std::string_view header) {
  // A tab anywhere in the header makes the whole table tab-separated; otherwise commas are
  // assumed.
  return header.find('\t') != std::string_view::npos ? '\t' : ',';
}

std::vector<std::string_view> Fields(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t end = line.find(separator, start);
    // On the last field end is npos, so end - start wraps to a huge length and substr takes the
    // rest of the line.
    std::string_view field = line.substr(start, end - start);
    // Only a field that both starts and ends with a quote loses one quote at each end. A separator
    // inside quotes still splits the field.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
      field = field.substr(1, field.size() - 2);
    fields.push_back(field);
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

bool IsSequence(std::string_view field) {
  return field.size() >= kMinSequenceLetters &&
         field.find_first_not_of(kNucleotides) == std::string_view::npos;
}

// The header's names: all of its fields, or all but the first when it has
// a corner field (write.csv writes "" there; write.table writes none).
std::vector<std::string> HeaderNames(const std::vector<std::string_view> &header,
                                     size_t row_fields) {
  // A header with as many fields as a row has a corner field to drop; a header one field shorter
  // has none. For example, header "",s1,s2 over row name,3,4 gives the names s1 and s2.
  const size_t skip = header.size() == row_fields ? 1 : 0;
  return std::vector<std::string>(header.begin() + long(skip), header.end());
}

}  // namespace

TableOrientation SequenceTableOrientation(std::string_view header,
                                          std::string_view second) {
  const char separator = Separator(header);
  const std::vector<std::string_view> names = Fields(header, separator);
  // The first field may be a corner, whatever it holds.
  if (names.size() >= 2 &&
      std::all_of(names.begin() + 1, names.end(), IsSequence))
    return TableOrientation::kSamplesInRows;
  // Sequences are in rows when the second line starts with a sequence and the header is not all
  // sequences. A one-field header thus yields kNone when that field is a sequence.
  if (!second.empty() && IsSequence(Fields(second, separator).front()) &&
      !std::all_of(names.begin(), names.end(), IsSequence))
    return TableOrientation::kSequencesInRows;
  return TableOrientation::kNone;
}

SequenceTable ReadSequenceTable(io::LineReader &lines,
                                TableOrientation orientation,
                                const std::string &source) {
  std::string_view line;
  // The header text is kept and split only once the first data row shows whether it has a corner
  // field.
  lines.Next(line);
  const char separator = Separator(line);
  const std::string header_text(line);
  std::vector<std::string> row_names;
  std::vector<std::vector<double>> counts;  // by row, then column
  std::vector<std::string> column_names;
  while (lines.Next(line)) {
    // Blank lines are skipped anywhere, so they neither end the table nor count as rows.
    if (line.empty()) continue;
    const std::vector<std::string_view> fields = Fields(line, separator);
    if (column_names.empty()) {
      const std::vector<std::string_view> header = Fields(header_text, separator);
      // The first data row fixes the column names. The header may have as many fields as that row
      // or one fewer; any other length stops the run.
      if (header.size() != fields.size() && header.size() + 1 != fields.size())
        Die("Sequence table %s, line %u: %u fields, the header names %u "
            "columns",
            source.c_str(), lines.LineNumber(), unsigned(fields.size()),
            unsigned(header.size()));
      column_names = HeaderNames(header, fields.size());
    }
    // Every row, the first included, needs a name plus one count per column.
    if (fields.size() != column_names.size() + 1)
      Die("Sequence table %s, line %u: %u fields, not %u (a name and a count "
          "for each column)",
          source.c_str(), lines.LineNumber(), unsigned(fields.size()),
          unsigned(column_names.size() + 1));
    row_names.emplace_back(fields[0]);
    std::vector<double> &row = counts.emplace_back();
    for (size_t i = 1; i < fields.size(); ++i) {
      double count = 0;
      // Counts may be fractional but not negative. A field that fails to parse stops the run, and
      // the message shows at most 40 of its characters.
      if (!ParseDecimalDouble(fields[i], count) || count < 0)
        Die("Sequence table %s, line %u, column %u: '%.40s' is not a count",
            source.c_str(), lines.LineNumber(), unsigned(i + 1),
            std::string(fields[i]).c_str());
      row.push_back(count);
    }
  }
  if (row_names.empty())
    Die("Sequence table %s has a header and no rows", source.c_str());
  // Any orientation other than kSamplesInRows, kNone included, reads rows as sequences.
  const bool samples_in_rows = orientation == TableOrientation::kSamplesInRows;
  const std::vector<std::string> &samples = samples_in_rows ? row_names : column_names;
  const std::vector<std::string> &sequences = samples_in_rows ? column_names : row_names;
  // Each sample name is searched for among the names before it, so the error names the second
  // occurrence.
  for (size_t s = 0; s < samples.size(); ++s)
    if (std::find(samples.begin(), samples.begin() + long(s), samples[s]) !=
        samples.begin() + long(s))
      Die("Sequence table %s names sample '%.64s' twice", source.c_str(),
          samples[s].c_str());
  for (const std::string &sequence : sequences)
    if (!IsSequence(sequence))
      Die("Sequence table %s: '%.40s' is not a sequence of at least %zu "
          "nucleotides",
          source.c_str(), sequence.c_str(), kMinSequenceLetters);
  SequenceTable table;
  table.sequences = sequences;
  table.samples = samples;
  for (size_t j = 0; j < sequences.size(); ++j)
    for (size_t s = 0; s < samples.size(); ++s)
      if ((samples_in_rows ? counts[s][j] : counts[j][s]) > 0)
        table.present.push_back({j, s});
  return table;
}

}  // namespace score
