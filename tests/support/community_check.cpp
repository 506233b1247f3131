#include "support/community_check.h"

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>

namespace testing_support {

std::vector<FastaRecord> ParseFasta(const std::string &text) {
  std::vector<FastaRecord> records;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '>')
      records.push_back(FastaRecord{line.substr(1), ""});
    else if (!records.empty())
      records.back().Seq += line;
  }
  return records;
}

namespace {

struct ChimeraFields {
  unsigned Number = 0;
  std::vector<unsigned> SegSpecies;
  std::string Letters;  // concatenated segment letters
  unsigned N = 0;
  unsigned TopSpecies = 0;
  double TopPct = -1;
};

// Parses "ch%u/ab=%g/sp%u:%u-%u/.../N=%u/top=sp%u:%.1f%" and gathers the
// letters its segments name; returns an error text or "".
std::string ReadChimera(const std::vector<FastaRecord> &Species,
                        const std::string &Label, ChimeraFields &F) {
  static const std::regex whole(
      R"(ch([0-9]+)/ab=([-+.0-9e]+)/((?:sp[0-9]+:[0-9]+-[0-9]+/)+)N=([0-9]+)/top=sp([0-9]+):([0-9]+\.[0-9])%)");
  std::smatch m;
  if (!std::regex_match(Label, m, whole)) return "bad chimera label: " + Label;
  F.Number = unsigned(std::stoul(m[1]));
  if (!(std::stod(m[2]) > 0)) return "abundance not positive: " + Label;
  F.N = unsigned(std::stoul(m[4]));
  F.TopSpecies = unsigned(std::stoul(m[5]));
  F.TopPct = std::stod(m[6]);
  static const std::regex seg(R"(sp([0-9]+):([0-9]+)-([0-9]+)/)");
  const std::string segs = m[3];
  for (auto it = std::sregex_iterator(segs.begin(), segs.end(), seg);
       it != std::sregex_iterator(); ++it) {
    unsigned s = unsigned(std::stoul((*it)[1]));
    unsigned lo = unsigned(std::stoul((*it)[2])), hi = unsigned(std::stoul((*it)[3]));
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
  if (records.size() < Species.size()) {
    sum.Errors.push_back("fewer records than species");
    return sum;
  }
  static const std::regex species_label(R"(sp([0-9]+)/ab=([0-9]+\.[0-9])/name=(.*))");
  for (size_t i = 0; i < Species.size(); ++i) {
    std::smatch m;
    if (!std::regex_match(records[i].Label, m, species_label) ||
        std::stoul(m[1]) != i || records[i].Seq != Species[i].Seq)
      sum.Errors.push_back("species record differs: " + records[i].Label);
    ++sum.Species;
  }
  for (size_t i = Species.size(); i < records.size(); ++i) {
    ChimeraFields F;
    std::string err = CheckChimera(Species, records[i], F);
    if (err.empty() && F.Number != i - Species.size())
      err = "chimera out of order: " + records[i].Label;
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
    if (label.empty() || label[0] != '>' || !std::getline(in, seq)) {
      sum.Errors.push_back("not a one-line record near: " + label);
      break;
    }
    ChimeraFields F;
    std::string err = CheckChimera(Species, FastaRecord{label.substr(1), seq}, F);
    // The label shows top rounded to one decimal; the window applies to the
    // unrounded value.
    if (err.empty() && (F.N < MinM || F.N > MaxM)) err = "N outside window: " + label;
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
    if (line.rfind("Started ", 0) == 0 || line.rfind("Finished ", 0) == 0 ||
        line.rfind("Elapsed time", 0) == 0 || line.rfind("Max memory", 0) == 0)
      continue;
    kept += line + "\n";
  }
  return kept;
}

}  // namespace testing_support
