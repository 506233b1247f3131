/*
 * Reads and writes the text profile of a QualityModel and builds the default tables it starts
 * from. ProfileParser goes line by line: the first line that is neither blank nor a comment must
 * be the magic word and version, header lines follow until the first "mate" line, and each later
 * line fills that mate's tables. Every line is checked word by word, and a line with a word left
 * over fails. After the last line the class weights are scaled to add up to 1, and every class of
 * both mates must have a start row. QualityModelText writes the same keys in the order the parser
 * requires.
 */
#include "reads/quality_model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "io/line_reader.h"
#include "util/log.h"

namespace reads {

namespace {

constexpr const char *kMagic = "mivra-profile";
constexpr int kFormatVersion = 1;
// More classes or windows than any run needs; past them a typo would only
// allocate.
constexpr unsigned kMaxClasses = 64;
constexpr unsigned kMaxCycles = 100000;

// Six significant digits, so a profile written and read back matches only to that precision.
std::string Number(double value) {
  char text[32];
  snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// "q:p q:p ..." for the non-zero entries of a row.
std::string SparseRow(const QualityRow &row) {
  std::string text;
  for (int q = 0; q < kQualityLevels; ++q) {
    if (row[q] <= 0.0) continue;
    text += ' ' + std::to_string(q) + ':' + Number(row[q]);
  }
  return text;
}

// The 16 substitution numbers are written row by row, which is the order MateLine reads them back
// in.
void WriteMate(const MateModel &mate, int number, std::string &text) {
  text += "mate " + std::to_string(number) + '\n';
  text += "indels " + Number(mate.insertion_rate) + ' ' +
          Number(mate.deletion_rate) + '\n';
  text += "errors";
  for (double rate : mate.error_rate) text += ' ' + Number(rate);
  text += "\nsubstitution";
  for (const auto &row : mate.substitution)
    for (double p : row) text += ' ' + Number(p);
  text += '\n';
  for (size_t c = 0; c < mate.start.size(); ++c)
    text += "start " + std::to_string(c) + SparseRow(mate.start[c]) + '\n';
  for (size_t c = 0; c < mate.move.size(); ++c)
    for (size_t w = 0; w < mate.move[c].size(); ++w)
      for (int q = 0; q < kQualityLevels; ++q) {
        const std::string row = SparseRow(mate.move[c][w][q]);
        // An all-zero move row is left out. The parser's tables start at zero from
        // EmptyQualityModel, so the row reads back the same.
        if (row.empty()) continue;
        text += "move " + std::to_string(c) + ' ' + std::to_string(w) + ' ' +
                std::to_string(q) + row + '\n';
      }
}

// Reads the words of one profile line and checks each as it goes.
class ProfileParser {
 public:
  explicit ProfileParser(const std::string &path) : path_(path) {}

  QualityModel Parse();

 private:
  // Ends the run through Die, naming the file and the current line, so callers never see a bad
  // value returned.
  [[noreturn]] void Fail(const std::string &what) const {
    Die("%s line %u: %s", path_.c_str(), line_number_, what.c_str());
  }
  // The check `*end != 0` rejects a word with trailing text, such as "0.5x". Writing the range
  // test as !(a && b) also rejects NaN.
  double Probability() {
    std::string word;
    if (!(words_ >> word)) Fail("a number is missing");
    char *end = nullptr;
    const double value = strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != 0 || !(value >= 0.0 && value <= 1.0))
      Fail("'" + word + "' is not a number from 0 to 1");
    return value;
  }
  // strtoul accepts a leading '-' and wraps it to a huge value, so the '-' is rejected on its own.
  // `below` is exclusive: Count(3) allows 0 to 2.
  unsigned Count(unsigned below) {
    std::string word;
    if (!(words_ >> word)) Fail("a count is missing");
    char *end = nullptr;
    const unsigned long value = strtoul(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != 0 || word[0] == '-' || value >= below)
      Fail("'" + word + "' is not a whole number below " +
           std::to_string(below));
    return unsigned(value);
  }
  void SparseInto(QualityRow &row);
  void Header(const std::string &key, QualityModel &model);
  void MateLine(const std::string &key, QualityModel &model, MateModel &mate);
  void Check(const QualityModel &model) const;

  std::string path_;
  unsigned line_number_ = 0;
  std::istringstream words_;
};

// Each entry must be "q:p", with q parsed up to exactly the colon. p starts at -1, so an entry
// without a colon fails the range test. A repeated quality keeps its last value. The row is then
// scaled to add up to 1: "3:0.2 5:0.6" becomes 0.25 and 0.75.
void ProfileParser::SparseInto(QualityRow &row) {
  row.fill(0.0);
  std::string entry;
  while (words_ >> entry) {
    const size_t colon = entry.find(':');
    char *end = nullptr;
    const long q = strtol(entry.c_str(), &end, 10);
    double p = -1;
    if (colon != std::string::npos && end == entry.c_str() + colon)
      p = strtod(entry.c_str() + colon + 1, &end);
    if (colon == std::string::npos || *end != 0 || q < 0 ||
        q >= kQualityLevels || !(p >= 0.0 && p <= 1.0))
      Fail("'" + entry + "' is not quality:probability (quality 0 to " +
           std::to_string(kMaxQuality) + ")");
    row[q] = p;
  }
  double sum = 0;
  for (double p : row) sum += p;
  // An empty line or an all-zero row would make the scaling divide by zero.
  if (!(sum > 0.0)) Fail("a row of qualities has no probability");
  for (double &p : row) p /= sum;
}

void ProfileParser::Header(const std::string &key, QualityModel &model) {
  std::string value;
  // Each of these values is one word, so a name holding a space leaves an extra word and the line
  // fails.
  if (key == "name" || key == "instrument" || key == "flowcell") {
    if (!(words_ >> value)) Fail(key + " has no value");
    (key == "name" ? model.name
                   : key == "instrument" ? model.instrument : model.flowcell) =
        value;
  } else if (key == "cycles") {
    // Count(kMaxCycles + 1) admits values up to and including kMaxCycles. A zero is caught later,
    // at the first mate line.
    model.cycles = Count(kMaxCycles + 1);
  } else if (key == "window") {
    model.window = Count(kMaxCycles + 1);
  } else if (key == "binned") {
    model.binned = Count(2) == 1;
  } else if (key == "classes") {
    model.mate_classes = Count(kMaxClasses + 1);
    if (model.mate_classes == 0) Fail("classes must be at least 1");
  } else if (key == "class_weights") {
    model.class_weight.clear();
    // Reads to the end of the line without failing on it. The cap of kMaxClasses squared matches
    // the most pair classes that "classes" allows.
    while (words_ >> std::ws && !words_.eof()) {
      if (model.class_weight.size() == kMaxClasses * kMaxClasses)
        Fail("more than " + std::to_string(kMaxClasses) + " classes");
      model.class_weight.push_back(Probability());
    }
  } else {
    Fail("'" + key + "' is not a profile line");
  }
}

// Index bounds come from classes() and windows() as they stood at the first mate line. Header keys
// are rejected here, so those sizes cannot change once mate tables exist.
void ProfileParser::MateLine(const std::string &key, QualityModel &model,
                             MateModel &mate) {
  if (key == "indels") {
    mate.insertion_rate = Probability();
    mate.deletion_rate = Probability();
  } else if (key == "errors") {
    // Exactly kQualityLevels numbers are required. A short line fails, and a long one fails the
    // extra-word check.
    for (double &rate : mate.error_rate) rate = Probability();
  } else if (key == "substitution") {
    for (auto &row : mate.substitution)
      for (double &p : row) p = Probability();
  } else if (key == "start") {
    SparseInto(mate.start[Count(model.classes())]);
  } else if (key == "move") {
    const unsigned c = Count(model.classes());
    const unsigned w = Count(model.windows());
    const unsigned q = Count(kQualityLevels);
    SparseInto(mate.move[c][w][q]);
  } else {
    Fail("'" + key + "' is not a profile line");
  }
}

// Both mates are allocated at the first mate line, so a profile that gives start lines for only
// one mate fails here.
void ProfileParser::Check(const QualityModel &model) const {
  for (int m = 0; m < 2; ++m)
    for (const QualityRow &row : model.mate[m].start) {
      double sum = 0;
      for (double p : row) sum += p;
      if (!(sum > 0.0))
        Die("%s: R%d has a class with no start line", path_.c_str(), m + 1);
    }
}

QualityModel ProfileParser::Parse() {
  io::LineReader lines = io::LineReader::OfFile(path_, 1 << 20);
  std::string_view line;
  QualityModel model;
  int mate = -1;
  bool magic = false;
  while (lines.Next(line)) {
    line_number_ = lines.LineNumber();
    // Only a '#' in the first column marks a comment.
    if (line.empty() || line[0] == '#') continue;
    // Clears the stream's eof and fail flags left over from the previous line; without this every
    // later extraction would fail.
    words_.clear();
    words_.str(std::string(line));
    std::string key;
    words_ >> key;
    if (!magic) {
      int version = 0;
      if (key != kMagic || !(words_ >> version) || version != kFormatVersion)
        Fail(std::string("not a profile: the first line must be '") + kMagic +
             " " + std::to_string(kFormatVersion) + "'");
      magic = true;
    } else if (key == "mate") {
      // Count(3) admits 0 to 2, and the subtraction turns "mate 1" and "mate 2" into indices 0 and
      // 1.
      mate = int(Count(3)) - 1;
      if (mate < 0) Fail("mate must be 1 or 2");
      if (model.cycles == 0 || model.window == 0 ||
          model.class_weight.size() != size_t(model.classes()) * model.classes())
        Fail("cycles, window, classes and classes x classes class_weights "
             "must come before the mates");
      // The tables are allocated only at the first mate line, so a later "mate 2" line, or a
      // repeated one, keeps the rows already read.
      if (model.mate[0].start.empty()) {
        const QualityModel empty =
            EmptyQualityModel(model.classes(), model.cycles, model.window);
        model.mate[0] = empty.mate[0];
        model.mate[1] = empty.mate[1];
      }
    } else if (mate < 0) {
      Header(key, model);
    } else {
      MateLine(key, model, model.mate[mate]);
    }
    std::string extra;
    // This check runs for every line, the magic line included.
    if (words_ >> extra) Fail("'" + extra + "' is one word too many");
  }
  if (!magic) Die("%s: empty, not a profile", path_.c_str());
  if (model.mate[0].start.empty())
    Die("%s: the profile describes no mate", path_.c_str());
  double sum = 0;
  for (double w : model.class_weight) sum += w;
  if (!(sum > 0.0)) Die("%s: the class weights add up to 0", path_.c_str());
  // For example, weights "0.5 0.5 0.5 0.5" become 0.25 each.
  for (double &w : model.class_weight) w /= sum;
  Check(model);
  return model;
}

}  // namespace

// Windows are centred on multiples of `window`. With window 10, cycles 0 to 4 fall in window 0 and
// cycles 5 to 14 in window 1. For 100 cycles, windows() is (100 + 5 + 9) / 10 = 11, so cycle 150
// is capped to window 10.
unsigned QualityModel::WindowOf(unsigned cycle) const {
  const unsigned w = (cycle + window / 2) / window;
  return w < windows() ? w : windows() - 1;
}

// For example, Q20 gives 0.01 and Q0 gives 1.
double NominalErrorRate(int quality) { return std::pow(10.0, -quality / 10.0); }

std::array<std::array<double, 4>, 4> UniformSubstitution() {
  std::array<std::array<double, 4>, 4> matrix{};
  for (int from = 0; from < 4; ++from)
    for (int to = 0; to < 4; ++to) matrix[from][to] = from == to ? 0.0 : 1 / 3.0;
  return matrix;
}

// With 2 classes the pair weights are [0.5, 0, 0, 0.5]; only pairs c*classes+c have weight, so
// each mate's class equals the other's. Start and move rows stay all zero until a profile fills
// them.
QualityModel EmptyQualityModel(unsigned classes, unsigned cycles,
                               unsigned window) {
  QualityModel model;
  model.cycles = cycles;
  model.window = window;
  model.mate_classes = classes;
  model.class_weight.assign(size_t(classes) * classes, 0.0);
  for (unsigned c = 0; c < classes; ++c)
    model.class_weight[c * classes + c] = 1.0 / classes;
  for (MateModel &mate : model.mate) {
    mate.start.assign(classes, QualityRow{});
    mate.move.assign(classes, std::vector<std::vector<QualityRow>>(
                                  model.windows(),
                                  std::vector<QualityRow>(kQualityLevels)));
    for (int q = 0; q < kQualityLevels; ++q)
      mate.error_rate[q] = NominalErrorRate(q);
    mate.substitution = UniformSubstitution();
  }
  return model;
}

bool LooksLikeProfileFile(const std::string &name) {
  return name.find('/') != std::string::npos ||
         name.find('.') != std::string::npos;
}

QualityModel ReadQualityModel(const std::string &path) {
  return ProfileParser(path).Parse();
}

std::string QualityModelText(const QualityModel &model,
                             const std::string &comment) {
  std::string text = std::string(kMagic) + ' ' +
                     std::to_string(kFormatVersion) + '\n';
  // Each line of `comment` becomes its own "# " line, which the parser skips.
  std::istringstream comment_lines(comment);
  for (std::string line; std::getline(comment_lines, line);)
    text += "# " + line + '\n';
  text += "name " + model.name + '\n';
  text += "instrument " + model.instrument + '\n';
  text += "flowcell " + model.flowcell + '\n';
  text += "cycles " + std::to_string(model.cycles) + '\n';
  text += "window " + std::to_string(model.window) + '\n';
  text += "binned " + std::to_string(model.binned ? 1 : 0) + '\n';
  text += "classes " + std::to_string(model.classes()) + '\n';
  text += "class_weights";
  for (double w : model.class_weight) text += ' ' + Number(w);
  text += '\n';
  WriteMate(model.mate[0], 1, text);
  WriteMate(model.mate[1], 2, text);
  return text;
}

}  // namespace reads
