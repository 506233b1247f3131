/*
 * Reads and writes the tab-separated truth table that a simulation run writes with --truthout.
 * Writing goes FormatTruthRow, WriteTruthRow, WriteTruthTable, always in the newest layout, with
 * the sample column when asked for. Reading goes through ReadTruthLines, which picks a Layout from
 * the header (older tables lack sim_abundance or the skew columns) and sets trailing model columns
 * aside. It hands each line's fields to a RowParser that checks every column and dies naming the
 * file, line and column. The skew column is never taken as read: it is recomputed with SkewOf and
 * must match the text exactly.
 */
#include "truth/truth_table.h"

#include <cmath>
#include <cstdlib>

#include "io/letters.h"
#include "io/line_reader.h"
#include "io/output_stream.h"
#include "truth/model_columns.h"
#include "truth/skew.h"
#include "util/decimal.h"
#include "util/files.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "truth_table";

namespace truth {

namespace {

// The columns every table starts with, without the line end: those of a
// table written before sim_abundance; then sim_abundance, the skew and
// made_from columns that every table written now has, then (a --samples
// run's table only) the sample.
constexpr const char *kHeader =
    "key\tfile\tindex\tkind\titeration\tabundance\tlength\tsegments\tsegs\t"
    "parents\tbreakpoints\ttop\ttop_identity\tparent_identity\treads\tderep\t"
    "sequence\tlabel";
// sim_abundance came next, so that the columns before it kept their places;
// then the skew and made_from columns, for the same reason.
constexpr const char *kSimAbundanceHeader = "\tsim_abundance";
constexpr const char *kSkewHeader =
    "\tparent_abundance\tchimera_abundance\tskew\tmade_from";
constexpr const char *kSampleHeader = "\tsample";
// Widths of the parts: 18 base columns, 1 for sim_abundance, 4 from parent_abundance through
// made_from, and 1 for sample. That makes 24, the length of kColumnNames, whose order the Column
// enum follows.
constexpr unsigned kBaseColumnCount = 18;
constexpr unsigned kSkewColumnCount = 4;
constexpr unsigned kMaxColumnCount =
    kBaseColumnCount + 1 + kSkewColumnCount + 1;
constexpr const char *kColumnNames[kMaxColumnCount] = {
    "key",      "file",         "index",           "kind",  "iteration",
    "abundance", "length",      "segments",        "segs",  "parents",
    "breakpoints", "top",       "top_identity",    "parent_identity",
    "reads",    "derep",        "sequence",        "label", "sim_abundance",
    "parent_abundance", "chimera_abundance", "skew", "made_from", "sample"};
// Indexes into a row's fields. These hold in every layout because columns were only ever added at
// the end; kSample's index holds only in the full layout, the only one that has a sample column.
enum Column : unsigned {
  kKey, kFile, kIndex, kKind, kIteration, kAbundance, kLength, kSegments,
  kSegs, kParents, kBreakpoints, kTop, kTopIdentity, kParentIdentity, kReads,
  kDerep, kSequence, kLabel, kSimAbundance, kParentAbundance,
  kChimeraAbundance, kSkew, kMadeFrom, kSample
};

// The columns a table read has, from its header: a table written before
// sim_abundance ends at label, one written before the skew columns at
// sim_abundance.
struct Layout {
  // The defaults describe a current table without a sample column; ReadTruthLines clears or sets
  // them from the header.
  bool sim_abundance = true;
  bool skew = true;
  bool sample = false;
  // Example: a table ending at label has 18 columns, one ending at sim_abundance has 19, a current
  // one has 23, and a current one with a sample column has 24.
  unsigned Count() const {
    return kBaseColumnCount + (sim_abundance ? 1 : 0) +
           (skew ? kSkewColumnCount : 0) + (sample ? 1 : 0);
  }
  // The field of the sample column, the last.
  unsigned SampleField() const { return Count() - 1; }
};

std::string HeaderText(TruthSamples samples) {
  return std::string(kHeader) + kSimAbundanceHeader + kSkewHeader +
         (samples == TruthSamples::kColumn ? kSampleHeader : "");
}

constexpr const char *kMissing = "NA";
constexpr double kMaxPercent = 100.0;
// Identities are written with three decimals; a value that rounds to
// 100.000 is still a valid percentage.
constexpr double kPercentSlack = 0.0005;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A finite number >= 0 as printf writes it ("12.5", "3.0517578e-05"): a
// decimal number that starts with a digit.
bool IsAbundance(std::string_view text) {
  double value = 0.0;
  // The leading-digit check turns away signs, a leading point and words such as inf or nan before
  // any parsing.
  return !text.empty() && IsDigit(text[0]) && ParseDecimalDouble(text, value);
}

// Exactly what "%.3f" writes for a value in [0, 100].
bool ParsePercent(std::string_view text, double &value) {
  // The point must sit at position 1 to 3, with exactly three digits after it. "96.960" and
  // "100.000" pass; "1000.000", ".500" and "96.96" fail. The value is then capped at 100.
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot > 3 ||
      text.size() != dot + 4)
    return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != dot && !IsDigit(text[i])) return false;
  return ParseDecimalDouble(text, value) && value <= kMaxPercent;
}

std::vector<std::string_view> SplitCommas(std::string_view text) {
  std::vector<std::string_view> items;
  // An empty field gives no items rather than one empty item; "a,,b" gives three items, the middle
  // one empty.
  if (text.empty()) return items;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    items.push_back(text.substr(start, comma == std::string_view::npos
                                           ? std::string_view::npos
                                           : comma - start));
    if (comma == std::string_view::npos) return items;
    start = comma + 1;
  }
}

std::string JoinCommas(const std::vector<std::string> &items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : ",") + items[i];
  return text;
}

std::string FormatPercent(double value) {
  // Adding zero turns -0.0 into 0.0, which would otherwise print a sign.
  value += 0.0;
  // The bound lets through values just under 100.0005, which print as 100.000 and still parse
  // back.
  asserta(value >= 0.0 && value < kMaxPercent + kPercentSlack);
  char text[16];
  snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// A text column must not break the line into other columns or lines.
const std::string &CheckedText(const std::string &text) {
  // Stops the run on a tab or a line break. The label is the one text field whose tabs are turned
  // into spaces before this check.
  asserta(text.find_first_of("\t\n\r") == std::string::npos);
  return text;
}

// An abundance of the skew columns: a read count (a row with reads) as a
// whole number, else a simulated abundance in the fewest digits (at least
// 6) that read back to the same double.
std::string FormatAbundanceValue(double value, bool reads) {
  char text[48];
  if (reads) {
    asserta(value >= 0.0 && value == double(uint64_t(value)));
    snprintf(text, sizeof text, "%llu", (unsigned long long)value);
    return text;
  }
  constexpr int kFewestDigits = 6, kMostDigits = 17;
  // Example: 0.1 prints as "0.1" at six digits and reads back exactly, so the loop stops there; 17
  // digits always suffice for a double.
  for (int digits = kFewestDigits; digits <= kMostDigits; ++digits) {
    snprintf(text, sizeof text, "%.*g", digits, value);
    if (strtod(text, nullptr) == value) break;
  }
  return text;
}

// A read count is a whole number, a simulated abundance a decimal number
// >= 0; both read strictly, as every number of the table.
bool ParseAbundanceValue(std::string_view text, bool reads, double &value) {
  if (reads) {
    uint64_t count = 0;
    // Reads parse as a whole count up to UINT64_MAX; a simulated abundance parses as a decimal
    // that starts with a digit and is not negative.
    if (!ParseDecimalUnsigned(text, UINT64_MAX, count)) return false;
    value = double(count);
    return true;
  }
  return IsAbundance(text) && ParseDecimalDouble(text, value) && value >= 0.0;
}

// The skew column's text: four decimals, NA when there is none.
std::string FormatSkewText(const std::optional<double> &skew) {
  if (!skew) return kMissing;
  char text[48];
  // Example: a skew of 2 is written as "2.0000".
  snprintf(text, sizeof text, "%.4f", *skew);
  return text;
}

// Parses the columns of one row; every failure names the file, line and
// column.
class RowParser {
 public:
  // Holds references to the source name and the fields, so a parser must not outlive the line it
  // was built for. ReadTruthLines builds and uses each parser within one expression.
  RowParser(const std::string &source, unsigned line_number,
            const std::vector<std::string_view> &fields, TruthLetters letters,
            Layout layout)
      : source_(source), line_(line_number), fields_(fields),
        letters_(letters), layout_(layout) {}

  TruthRow Parse() const;

 private:
  // Quotes at most 60 characters of the bad field.
  [[noreturn]] void Bad(Column column, const char *expected) const {
    Die("Truth table %s, line %u, column %s: '%.60s' is not %s",
        source_.c_str(), line_, kColumnNames[column],
        std::string(fields_[column]).c_str(), expected);
  }
  std::string Text(Column column) const { return std::string(fields_[column]); }
  unsigned Whole(Column column) const {
    unsigned value = 0;
    if (!ParseDecimalUnsigned(fields_[column], value))
      Bad(column, "a whole number");
    return value;
  }
  std::optional<unsigned> WholeOrMissing(Column column) const {
    if (fields_[column] == kMissing) return std::nullopt;
    unsigned value = 0;
    if (!ParseDecimalUnsigned(fields_[column], value))
      Bad(column, "NA or a whole number");
    return value;
  }
  std::vector<ParentIdentity> ParentIdentities() const;
  void CheckKindColumns(const TruthRow &row) const;
  void ParseSkewColumns(TruthRow &row) const;

  const std::string &source_;
  unsigned line_;
  const std::vector<std::string_view> &fields_;
  TruthLetters letters_;
  Layout layout_;
};

std::vector<ParentIdentity> RowParser::ParentIdentities() const {
  std::vector<ParentIdentity> identities;
  // Each item splits at its last colon, so a species name may itself contain colons; an empty
  // field gives an empty list.
  for (std::string_view item : SplitCommas(fields_[kParentIdentity])) {
    const size_t colon = item.rfind(':');
    ParentIdentity parent;
    if (colon == std::string_view::npos ||
        !ParsePercent(item.substr(colon + 1), parent.identity))
      Bad(kParentIdentity, "a list of species:percent");
    parent.species = std::string(item.substr(0, colon));
    identities.push_back(std::move(parent));
  }
  return identities;
}

// Species and chimeras fill different columns; a row that mixes them was
// not written by us.
void RowParser::CheckKindColumns(const TruthRow &row) const {
  // A species row has no iteration, no breakpoints and exactly one segment. A chimera has an
  // iteration, two or more segments and one breakpoint fewer than its segments.
  if (row.kind == TruthKind::kSpecies) {
    if (row.iteration) Bad(kIteration, "NA (the row is a species)");
    if (fields_[kBreakpoints] != kMissing)
      Bad(kBreakpoints, "NA (the row is a species)");
    if (row.segments != 1) Bad(kSegments, "1 (the row is a species)");
    return;
  }
  if (!row.iteration) Bad(kIteration, "a whole number (the row is a chimera)");
  if (row.segments < 2) Bad(kSegments, "2 or more (the row is a chimera)");
  if (row.breakpoints.size() + 1 != row.segments)
    Bad(kBreakpoints, "one position per segment after the first");
}

// The abundances are in reads exactly when the row has reads; the skew must
// be the one they give, so that a table can be binned from either.
void RowParser::ParseSkewColumns(TruthRow &row) const {
  // The units come from the reads column, so Parse must have set reads before calling this.
  const bool reads = row.reads.has_value();
  const char *expected = reads ? "NA or a list of species:reads"
                               : "NA or a list of species:abundance";
  if (fields_[kParentAbundance] != kMissing) {
    for (std::string_view item : SplitCommas(fields_[kParentAbundance])) {
      const size_t colon = item.rfind(':');
      ParentAbundance parent;
      if (colon == std::string_view::npos ||
          !ParseAbundanceValue(item.substr(colon + 1), reads, parent.value))
        Bad(kParentAbundance, expected);
      parent.species = std::string(item.substr(0, colon));
      row.parent_abundance.push_back(std::move(parent));
    }
  }
  if (fields_[kChimeraAbundance] != kMissing) {
    double value = 0;
    if (!ParseAbundanceValue(fields_[kChimeraAbundance], reads, value))
      Bad(kChimeraAbundance, reads ? "NA or a whole number of reads"
                                   : "NA or an abundance");
    row.chimera_abundance = value;
  }
  if (row.kind == TruthKind::kSpecies &&
      (!row.parent_abundance.empty() || row.chimera_abundance))
    Bad(row.chimera_abundance ? kChimeraAbundance : kParentAbundance,
        "NA (the row is a species)");
  // Example: parent_abundance "A:40,B:10" with chimera_abundance 5 must carry a skew of exactly
  // "2.0000"; NA is required whenever SkewOf gives none.
  if (fields_[kSkew] != FormatSkewText(SkewOf(row)))
    Bad(kSkew, ("the skew its abundances give (" + FormatSkewText(SkewOf(row)) +
                ")").c_str());
  if (fields_[kMadeFrom] != kMissing) {
    if (row.kind != TruthKind::kSpecies)
      Bad(kMadeFrom, "NA (the row is a chimera)");
    // The writer puts NA for an empty made_from, so an empty field cannot have come from it.
    if (fields_[kMadeFrom].empty()) Bad(kMadeFrom, "NA or what it was made from");
    row.made_from = Text(kMadeFrom);
  }
}

// Fields are read in column order, except that checks needing several columns wait until all of
// those columns are set.
TruthRow RowParser::Parse() const {
  TruthRow row;
  row.file = Text(kFile);
  if (row.file != "output" && row.file != "accout")
    Bad(kFile, "output or accout");
  row.index = Whole(kIndex);
  // The key must equal file:index, for instance "output:3" for file output and index 3.
  if (fields_[kKey] != TruthKey(row)) Bad(kKey, "<file>:<index> of its row");
  if (fields_[kKind] == "species")
    row.kind = TruthKind::kSpecies;
  else if (fields_[kKind] == "chimera")
    row.kind = TruthKind::kChimera;
  else
    Bad(kKind, "species or chimera");
  row.iteration = WholeOrMissing(kIteration);
  row.abundance = Text(kAbundance);
  row.length = Whole(kLength);
  row.segments = Whole(kSegments);
  row.segs = Text(kSegs);
  for (std::string_view parent : SplitCommas(fields_[kParents]))
    row.parents.emplace_back(parent);
  if (fields_[kBreakpoints] != kMissing) {
    for (std::string_view item : SplitCommas(fields_[kBreakpoints])) {
      unsigned position = 0;
      if (!ParseDecimalUnsigned(item, position))
        Bad(kBreakpoints, "NA or whole numbers separated by commas");
      row.breakpoints.push_back(position);
    }
  }
  // Needs kind, iteration, segments and breakpoints, so it runs once those are parsed and before
  // the later columns.
  CheckKindColumns(row);
  row.top = Text(kTop);
  if (!ParsePercent(fields_[kTopIdentity], row.top_identity))
    Bad(kTopIdentity, "a percentage with three decimals");
  row.parent_identity = ParentIdentities();
  row.reads = WholeOrMissing(kReads);
  if (fields_[kDerep] != kMissing) row.derep = Text(kDerep);
  // Upper case is part of the format; a table edited by hand may not keep
  // it, and sequences are compared ignoring case anyway.
  if (letters_ == TruthLetters::kKeep)
    row.sequence = io::UpperCase(fields_[kSequence]);
  // Only with kKeep is the sequence stored; otherwise it stays empty, yet the field's length is
  // still checked against the length column.
  if (fields_[kSequence].size() != row.length)
    Bad(kLength, "the length of the row's sequence");
  row.label = Text(kLabel);
  if (layout_.sim_abundance && fields_[kSimAbundance] != kMissing) {
    if (!IsAbundance(fields_[kSimAbundance]))
      Bad(kSimAbundance, "NA or a number of 0 or more");
    row.sim_abundance = Text(kSimAbundance);
  }
  // Runs after reads is set, because that decides whether the abundances are read counts or
  // simulated values.
  if (layout_.skew) ParseSkewColumns(row);
  if (layout_.sample) {
    row.sample = std::string(fields_[layout_.SampleField()]);
    if (row.sample.empty()) Bad(kSample, "the name of a sample");
  }
  return row;
}

std::vector<TruthRow> ReadTruthLines(io::LineReader &lines,
                                     const std::string &source,
                                     TruthLetters letters) {
  std::string_view line;
  Layout layout;
  const bool any = lines.Next(line);
  // A table opened and saved again by a spreadsheet may start with a UTF-8
  // byte order mark; the header is the same table's.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (any && line.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0)
    line.remove_prefix(kByteOrderMark.size());
  // Model columns (--model_fold) come after all others; left aside.
  const unsigned model_columns = any ? CutModelColumns(line) : 0;
  const std::string before_skew = std::string(kHeader) + kSimAbundanceHeader;
  // A sample column is accepted only with the full current header. A header that matches none of
  // the four known forms ends the process, and with the last form Layout keeps its defaults.
  if (any && line == HeaderText(TruthSamples::kColumn)) {
    layout.sample = true;
  } else if (any && line == kHeader) {
    layout.sim_abundance = false;
    layout.skew = false;
  } else if (any && line == before_skew) {
    layout.skew = false;
  } else if (!any || line != HeaderText(TruthSamples::kNone)) {
    Die("%s is not a truth table written by mivra --truthout (its first "
        "line is not the truth table header)",
        source.c_str());
  }
  // Rows must match the header's width including the model columns cut from it; those columns are
  // then dropped from the end of each row.
  const unsigned column_count =
      layout.Count() + model_columns;
  std::vector<TruthRow> rows;
  std::vector<std::string_view> fields;
  while (lines.Next(line)) {
    // Only the line end may hold one: inside, it would not survive a
    // rewrite of the row.
    if (line.find('\r') != std::string_view::npos)
      Die("Truth table %s, line %u: a carriage return inside the line",
          source.c_str(), lines.LineNumber());
    io::SplitTabs(line, fields);
    if (fields.size() != column_count)
      Die("Truth table %s, line %u: %u columns, a row has %u", source.c_str(),
          lines.LineNumber(), unsigned(fields.size()), column_count);
    // Model columns come last, so trimming them leaves the fields at the positions the Column enum
    // expects.
    fields.resize(fields.size() - model_columns);
    rows.push_back(
        RowParser(source, lines.LineNumber(), fields, letters, layout).Parse());
  }
  return rows;
}

}  // namespace

// Compares field by field, with doubles compared exactly. An identity with more than three
// decimals does not come back equal after a write and a read.
bool TruthRow::operator==(const TruthRow &other) const {
  auto same_abundances = [](const std::vector<ParentAbundance> &a,
                            const std::vector<ParentAbundance> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].species != b[i].species || a[i].value != b[i].value)
        return false;
    return true;
  };
  auto same_identities = [](const std::vector<ParentIdentity> &a,
                            const std::vector<ParentIdentity> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].species != b[i].species || a[i].identity != b[i].identity)
        return false;
    return true;
  };
  return file == other.file && index == other.index && kind == other.kind &&
         iteration == other.iteration && abundance == other.abundance &&
         length == other.length && segments == other.segments &&
         segs == other.segs && parents == other.parents &&
         breakpoints == other.breakpoints && top == other.top &&
         top_identity == other.top_identity &&
         same_identities(parent_identity, other.parent_identity) &&
         reads == other.reads && derep == other.derep &&
         sequence == other.sequence && label == other.label &&
         sim_abundance == other.sim_abundance &&
         same_abundances(parent_abundance, other.parent_abundance) &&
         chimera_abundance == other.chimera_abundance &&
         made_from == other.made_from && sample == other.sample;
}

// Returns the abundance as the table would show it, read back as a double. 0.1f is
// 0.100000001490116... as a double; it prints as "0.1" at six digits and comes back as 0.1. Nine
// digits always read back as the same float.
double AbundanceAsWritten(float abundance) {
  constexpr int kFewestDigits = 6, kMostDigits = 9;
  char text[48];
  for (int digits = kFewestDigits; digits <= kMostDigits; ++digits) {
    snprintf(text, sizeof text, "%.*g", digits, double(abundance));
    if (strtof(text, nullptr) == abundance) break;
  }
  return strtod(text, nullptr);
}

std::string TruthKey(const TruthRow &row) {
  return row.file + ":" + std::to_string(row.index);
}

std::string TruthHeaderLine(TruthSamples samples) {
  return HeaderText(samples) + "\n";
}

std::string FormatTruthRow(const TruthRow &row, TruthSamples samples) {
  // Writes every column of the newest layout in header order. It starts with the key, which is not
  // stored in the row but made from file and index.
  const bool species = row.kind == TruthKind::kSpecies;
  std::string line = TruthKey(row);
  auto add = [&line](const std::string &field) {
    line += '\t';
    line += field;
  };
  add(CheckedText(row.file));
  add(std::to_string(row.index));
  add(species ? "species" : "chimera");
  add(row.iteration ? std::to_string(*row.iteration) : kMissing);
  add(CheckedText(row.abundance));
  add(std::to_string(row.length));
  add(std::to_string(row.segments));
  add(CheckedText(row.segs));
  std::vector<std::string> items;
  for (const std::string &parent : row.parents)
    items.push_back(CheckedText(parent));
  // Parents join with commas, and an empty list gives an empty field. Empty breakpoints instead
  // give NA, which CheckKindColumns requires of a species.
  add(JoinCommas(items));
  items.clear();
  for (unsigned position : row.breakpoints)
    items.push_back(std::to_string(position));
  add(row.breakpoints.empty() ? kMissing : JoinCommas(items));
  add(CheckedText(row.top));
  add(FormatPercent(row.top_identity));
  items.clear();
  for (const ParentIdentity &parent : row.parent_identity)
    items.push_back(CheckedText(parent.species) + ":" +
                    FormatPercent(parent.identity));
  add(JoinCommas(items));
  add(row.reads ? std::to_string(*row.reads) : kMissing);
  add(row.derep ? CheckedText(*row.derep) : kMissing);
  // Letters are written upper case, whatever their case in the row.
  add(CheckedText(io::UpperCase(row.sequence)));
  std::string label = row.label;
  for (char &c : label)
    if (c == '\t') c = ' ';
  add(CheckedText(label));
  add(row.sim_abundance ? CheckedText(*row.sim_abundance) : kMissing);
  // The reads column decides the units of the skew abundances, as ParseSkewColumns expects when it
  // reads them back.
  const bool reads = row.reads.has_value();
  items.clear();
  for (const ParentAbundance &parent : row.parent_abundance)
    items.push_back(CheckedText(parent.species) + ":" +
                    FormatAbundanceValue(parent.value, reads));
  add(items.empty() ? kMissing : JoinCommas(items));
  add(row.chimera_abundance
          ? FormatAbundanceValue(*row.chimera_abundance, reads)
          : kMissing);
  // The skew is not stored in the row; it is always computed from the abundances being written.
  add(FormatSkewText(SkewOf(row)));
  add(row.made_from.empty() ? kMissing : CheckedText(row.made_from));
  if (samples == TruthSamples::kColumn) {
    // A table with a sample column needs a sample on every row, and the parser rejects an empty
    // one as well.
    asserta(!row.sample.empty());
    add(CheckedText(row.sample));
  }
  line += '\n';
  return line;
}

void WriteTruthHeader(FILE *f, TruthSamples samples) {
  const std::string header = TruthHeaderLine(samples);
  WriteStdioFile(f, header.data(), int(header.size()));
}

void WriteTruthRow(FILE *f, const TruthRow &row, TruthSamples samples) {
  const std::string line = FormatTruthRow(row, samples);
  WriteStdioFile(f, line.data(), int(line.size()));
}

// Writes the header first, then each row in the given order; with kColumn every row must have a
// sample.
void WriteTruthTable(const std::string &path, const std::vector<TruthRow> &rows,
                     TruthSamples samples) {
  FILE *f = io::CreateOutputFile(path);
  WriteTruthHeader(f, samples);
  for (const TruthRow &row : rows) WriteTruthRow(f, row, samples);
  io::CloseOutputFile(f);
}

std::vector<TruthRow> ReadTruthTable(const std::string &path,
                                     TruthLetters letters) {
  // Both readers share ReadTruthLines; the source name only labels the errors.
  io::LineReader lines = io::LineReader::OfFile(path);
  return ReadTruthLines(lines, path, letters);
}

std::vector<TruthRow> ParseTruthTable(std::string_view text,
                                      const std::string &source,
                                      TruthLetters letters) {
  io::LineReader lines = io::LineReader::OfText(text, source);
  return ReadTruthLines(lines, source, letters);
}

}  // namespace truth
