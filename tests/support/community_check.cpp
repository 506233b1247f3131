/*
 * Reads FASTA text into label and sequence pairs and checks two kinds of generated output against
 * the species sequences. Each chimera label is split at '/' and parsed into ChimeraFields. Its
 * segments are then cut from the species sequences and joined, so the record's letters can be
 * compared with them; CheckChimera adds the rules on N and top. CheckCommunity expects the species
 * records first, in input order, then chimeras numbered from 0, while CheckAccepted reads one-line
 * records and applies the N and top windows. Most problems are collected as texts in the summary
 * rather than ending the check.
 */
#include "support/community_check.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

namespace testing_support {

std::vector<FastaRecord> ParseFasta(const std::string &text) {
  std::vector<FastaRecord> records;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // A header starts a record with its label minus '>'. Other lines, empty ones included, append
    // to the last record, and lines before any header are dropped.
    if (!line.empty() && line[0] == '>')
      records.push_back(FastaRecord{line.substr(1), ""});
    else if (!records.empty())
      records.back().Seq += line;
  }
  return records;
}

namespace {

// TopPct stays -1 until a top field has been read.
struct ChimeraFields {
  unsigned Number = 0;
  std::vector<unsigned> SegSpecies;
  std::string Letters;  // concatenated segment letters
  unsigned N = 0;
  unsigned TopSpecies = 0;
  double TopPct = -1;
};

// Splits at '/', keeping empty fields.
std::vector<std::string> Fields(const std::string &text) {
  // Starting with one empty field makes "" give one empty field and "a//b" give "a", "", "b".
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '/')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

bool ReadUnsigned(const std::string &text, unsigned &value) {
  // Nine digits at most keep the value within a 32-bit unsigned. Signs, spaces and empty text are
  // refused here before stoul, which would accept or throw on them.
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = unsigned(std::stoul(text));
  return true;
}

// Parses "ch%u/ab=%g/sp%u:%u-%u/.../N=%u/top=sp%u:%.1f%" and gathers the
// letters its segments name; returns an error text or "".
std::string ReadChimera(const std::vector<FastaRecord> &Species,
                        const std::string &Label, ChimeraFields &F) {
  const std::string bad = "bad chimera label: " + Label;
  const std::vector<std::string> f = Fields(Label);
  // Five fields are the least possible: ch, ab, one segment, N and top, as in
  // ch3/ab=2.5/sp0:0-9/N=1/top=sp0:100.0%.
  if (f.size() < 5 || f[0].compare(0, 2, "ch") != 0 ||
      !ReadUnsigned(f[0].substr(2), F.Number) || f[1].compare(0, 3, "ab=") != 0)
    return bad;
  // The negated comparison also turns away NaN, and text that is not a number, for which strtod
  // gives 0.
  if (!(std::strtod(f[1].c_str() + 3, nullptr) > 0))
    return "abundance not positive: " + Label;
  // N and top are always the last two fields, so every field between ab and N is a segment.
  const std::string &n = f[f.size() - 2], &top = f.back();
  if (n.compare(0, 2, "N=") != 0 || !ReadUnsigned(n.substr(2), F.N)) return bad;
  unsigned whole = 0, tenth = 0;
  char pct = 0, end = 0;
  // The fifth conversion, into end, only succeeds if text follows '%', which makes the count 5.
  // The literal '.' requires one decimal. For example, "top=sp2:87.5%" gives species 2, whole 87,
  // tenth 5, pct '%'.
  if (sscanf(top.c_str(), "top=sp%u:%u.%1u%c%c", &F.TopSpecies, &whole, &tenth,
             &pct, &end) != 4 ||
      pct != '%')
    return bad;
  // 87 + 5 / 10.0 = 87.5.
  F.TopPct = whole + tenth / 10.0;
  for (size_t i = 2; i + 2 < f.size(); ++i) {
    unsigned s = 0, lo = 0, hi = 0;
    char extra = 0;
    // Trailing text after hi fills extra and gives 4, so only an exact "sp1:10-20" form passes.
    if (sscanf(f[i].c_str(), "sp%u:%u-%u%c", &s, &lo, &hi, &extra) != 3) return bad;
    // lo and hi are inclusive 0-based positions, so sp1:10-20 needs a sequence of at least 21
    // letters and contributes 11.
    if (s >= Species.size() || lo > hi || hi >= Species[s].Seq.size())
      return "segment out of range: " + Label;
    F.SegSpecies.push_back(s);
    F.Letters += Species[s].Seq.substr(lo, hi - lo + 1);
  }
  return "";
}

std::string CheckChimera(const std::vector<FastaRecord> &Species,
                         const FastaRecord &R, ChimeraFields &F) {
  std::string err = ReadChimera(Species, R.Label, F);
  if (!err.empty()) return err;
  if (F.Letters != R.Seq) return "letters differ from segments: " + R.Label;
  if (F.N != F.SegSpecies.size()) return "N is not the segment count: " + R.Label;
  // Membership only; a species named by several segments counts once.
  std::set<unsigned> species(F.SegSpecies.begin(), F.SegSpecies.end());
  if (species.count(F.TopSpecies) == 0) return "top is not a segment species: " + R.Label;
  if (F.TopPct < 0 || F.TopPct > 100) return "top out of range: " + R.Label;
  return "";
}

}  // namespace

CheckSummary CheckCommunity(const std::vector<FastaRecord> &Species,
                            const std::string &OutputText) {
  CheckSummary sum;
  const std::vector<FastaRecord> records = ParseFasta(OutputText);
  // Returning here keeps the species loop from indexing past the records.
  if (records.size() < Species.size()) {
    sum.Errors.push_back("fewer records than species");
    return sum;
  }
  for (size_t i = 0; i < Species.size(); ++i) {
    // "sp%u/ab=%.1f/name=<name>", the name being the input's.
    const std::string &label = records[i].Label;
    // The expected name is whatever follows the first "/name=" in the input label, or empty
    // without one.
    const size_t name_at = Species[i].Label.find("/name=");
    const std::string name =
        name_at == std::string::npos ? "" : Species[i].Label.substr(name_at + 6);
    unsigned id = 0, whole = 0, tenth = 0;
    int used = 0;
    // %n is set only when the whole head through "/name=" matched, so used stays 0 on a partial
    // match. sscanf does not count %n, hence 3.
    const bool head_ok =
        sscanf(label.c_str(), "sp%u/ab=%u.%1u/name=%n", &id, &whole, &tenth, &used) == 3 &&
        used > 0;
    // id must equal the position, and the rest of the label must equal the input name exactly.
    if (!head_ok || id != i || label.substr(size_t(used)) != name ||
        records[i].Seq != Species[i].Seq)
      sum.Errors.push_back("species record differs: " + label);
    ++sum.Species;
  }
  for (size_t i = Species.size(); i < records.size(); ++i) {
    ChimeraFields F;
    std::string err = CheckChimera(Species, records[i], F);
    // Chimeras are numbered from 0 right after the species, so record Species.size() + 2 must be
    // ch2.
    if (err.empty() && F.Number != i - Species.size())
      err = "chimera out of order: " + records[i].Label;
    // A top of 100.0 means the chimera's letters match its top species throughout.
    if (err.empty() && !(F.TopPct < 100.0)) err = "identical chimera joined: " + records[i].Label;
    if (!err.empty()) sum.Errors.push_back(err);
    ++sum.Chimeras;
  }
  return sum;
}

CheckSummary CheckAccepted(const std::vector<FastaRecord> &Species,
                           const std::string &AccText, unsigned MinM,
                           unsigned MaxM, double DivLo, double DivHi) {
  CheckSummary sum;
  std::istringstream in(AccText);
  std::string label, seq;
  while (std::getline(in, label)) {
    // Each record must be one header and one sequence line. A wrapped or missing sequence stops
    // the reading, since the later lines could no longer be paired.
    if (label.empty() || label[0] != '>' || !std::getline(in, seq)) {
      sum.Errors.push_back("not a one-line record near: " + label);
      break;
    }
    ChimeraFields F;
    std::string err = CheckChimera(Species, FastaRecord{label.substr(1), seq}, F);
    // The label shows top rounded to one decimal; the window applies to the
    // unrounded value.
    if (err.empty() && (F.N < MinM || F.N > MaxM)) err = "N outside window: " + label;
    // With DivHi 97, an unrounded 96.97 printed as 97.0 still passes, as does any label up to
    // 97.05.
    if (err.empty() && (F.TopPct < DivLo - 0.05 || F.TopPct > DivHi + 0.05))
      err = "top outside window: " + label;
    if (!err.empty()) sum.Errors.push_back(err);
    ++sum.Chimeras;
  }
  return sum;
}

std::string LogWithoutTimes(const std::string &LogText) {
  std::istringstream in(LogText);
  std::string line, kept;
  while (std::getline(in, line)) {
    // rfind at position 0 only tests for a prefix. Every kept line gets '\n', so a last line
    // without one gains it.
    if (line.rfind("Started ", 0) == 0 || line.rfind("Finished ", 0) == 0 ||
        line.rfind("Elapsed time", 0) == 0 || line.rfind("Max memory", 0) == 0)
      continue;
    kept += line + "\n";
  }
  return kept;
}

}  // namespace testing_support
