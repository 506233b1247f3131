// Helpers shared by the truth and scoring tests: truth rows built in one line, and
// quoting of expected messages for death tests.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "score/calls.h"
#include "truth/truth_table.h"
#include "util/util_test_helpers.h"

namespace truth_test {

// One score row counted by a test on its own, formatted as the --scoreout
// row should be: the independent check of the score table.
struct Counts {
  unsigned tp = 0, fp = 0, fn = 0, tn = 0, unsure = 0;
};

inline std::string Ratio(unsigned num, unsigned den) {
  if (den == 0) return "NA";
  char text[32];
  snprintf(text, sizeof text, "%.4f", double(num) / den);
  return text;
}

inline std::string ScoreLine(const std::string &scope, const std::string &bin,
                             const Counts &c) {
  std::ostringstream out;
  out << scope << '\t' << bin << '\t' << c.tp << '\t' << c.fp << '\t' << c.fn
      << '\t' << c.tn << '\t' << c.unsure << '\t' << Ratio(c.tp, c.tp + c.fn)
      << '\t' << Ratio(c.tp, c.tp + c.fp) << '\t'
      << Ratio(2 * c.tp, 2 * c.tp + c.fp + c.fn) << '\n';
  return out.str();
}

// The whole score table counted call by call, with the bins written out
// here rather than taken from the code under test.
class ScoreTally {
 public:
  // `skew` below 0: the chimera has none. `made_from`: a species' column
  // of that name ("" for a reference).
  void Add(bool chimera, unsigned segments, double top_identity, char verdict,
           double skew = -1, const std::string &made_from = "") {
    static const double kLows[] = {0, 80, 90, 95, 97, 99};
    static const double kSkewLows[] = {0, 1, 2, 4, 8, 16};
    int bin = 5;
    while (top_identity < kLows[bin]) --bin;
    int skew_bin = 5;
    while (skew_bin > 0 && skew < kSkewLows[skew_bin]) --skew_bin;
    Counts *skew_counts = chimera && skew >= 0 ? &by_skew_[skew_bin] : nullptr;
    const int origin = made_from.rfind("fake:", 0) == 0      ? 1
                       : made_from.rfind("variant:", 0) == 0 ? 2
                                                             : 0;
    for (Counts *c : {&all_, &by_segments_[segments], chimera ? &by_bin_[bin] : nullptr,
                      skew_counts, chimera ? nullptr : &by_origin_[origin]}) {
      if (c == nullptr) continue;
      if (verdict == '?') ++c->unsure;
      if (verdict == 'Y') ++(chimera ? c->tp : c->fp);
      if (verdict == 'N') ++(chimera ? c->fn : c->tn);
    }
  }

  std::string Table() const {
    static const char *const kBins[] = {"<80", "80-90", "90-95", "95-97", "97-99", ">=99"};
    std::string text =
        "scope\tbin\ttp\tfp\tfn\ttn\tunsure\tsensitivity\tprecision\tf1\n" +
        ScoreLine("all", "all", all_);
    for (const auto &[segments, c] : by_segments_)
      text += ScoreLine("segments", std::to_string(segments), c);
    for (int i = 0; i < 6; ++i) text += ScoreLine("identity", kBins[i], by_bin_[i]);
    static const char *const kSkewBins[] = {"<1", "1-2", "2-4", "4-8", "8-16", ">=16"};
    for (int i = 0; i < 6; ++i) text += ScoreLine("skew", kSkewBins[i], by_skew_[i]);
    static const char *const kOrigins[] = {"reference", "fake_model", "variant"};
    for (int i = 0; i < 3; ++i) text += ScoreLine("species", kOrigins[i], by_origin_[i]);
    return text;
  }

 private:
  Counts all_, by_bin_[6], by_skew_[6], by_origin_[3];
  std::map<unsigned, Counts> by_segments_;
};

using util_test::Quote;

// The regex of the end of Die's report for `message`.
inline std::string FatalEnding(const std::string &message) {
  return "---Fatal error---\n" + Quote(message) + "\n$";
}

// A species row of the --output file.
inline truth::TruthRow SpeciesRow(unsigned index, const std::string &name,
                                 const std::string &sequence,
                                 const std::string &label) {
  truth::TruthRow row;
  row.file = "output";
  row.index = index;
  row.kind = truth::TruthKind::kSpecies;
  row.abundance = "10";
  row.length = unsigned(sequence.size());
  row.segments = 1;
  row.segs = name + ":0-" + std::to_string(sequence.size() - 1);
  row.parents = {name};
  row.top = name;
  row.top_identity = 100.0;
  row.parent_identity = {{name, 100.0}};
  row.sequence = sequence;
  row.label = label;
  return row;
}

// A chimera row of the --output file; `parents` in order of appearance,
// the first the top species.
inline truth::TruthRow ChimeraRow(unsigned index, std::vector<std::string> parents,
                                 std::vector<unsigned> breakpoints,
                                 double top_identity,
                                 const std::string &sequence,
                                 const std::string &label) {
  truth::TruthRow row;
  row.file = "output";
  row.index = index;
  row.kind = truth::TruthKind::kChimera;
  row.iteration = 0;
  row.abundance = "1.5";
  row.length = unsigned(sequence.size());
  row.segments = unsigned(breakpoints.size() + 1);
  std::vector<unsigned> starts = {0};
  starts.insert(starts.end(), breakpoints.begin(), breakpoints.end());
  starts.push_back(row.length);
  for (size_t i = 0; i + 1 < starts.size(); ++i)
    row.segs += (i == 0 ? "" : "/") + parents[i % parents.size()] + ":" +
                std::to_string(starts[i]) + "-" +
                std::to_string(starts[i + 1] - 1);
  row.parents = parents;
  row.breakpoints = std::move(breakpoints);
  row.top = parents[0];
  row.top_identity = top_identity;
  for (const std::string &parent : parents)
    row.parent_identity.push_back(
        {parent, parent == parents[0] ? top_identity : top_identity - 5});
  row.sequence = sequence;
  row.label = label;
  return row;
}

// Two samples' dereplicated records. a.ch0 and b.ch0 are one chimera made
// in each sample; b.ch1 has the letters of sp1, a species of sample a.
inline std::vector<truth::TruthRow> TwoSamples() {
  std::vector<truth::TruthRow> rows = {
      SpeciesRow(0, "sp0", "AAAACCCC", "sp0/ab=5"),
      SpeciesRow(1, "sp1", "GGGGTTTT", "sp1/ab=4"),
      ChimeraRow(2, {"sp0", "sp1"}, {4}, 90.0, "AAAATTTT", "a.ch0/ab=1"),
      SpeciesRow(3, "sp0", "AAAACCCC", "sp0/ab=7"),
      ChimeraRow(4, {"sp0", "sp1"}, {4}, 90.0, "AAAATTTT", "b.ch0/ab=1"),
      ChimeraRow(5, {"sp1", "sp0"}, {4}, 99.0, "GGGGTTTT", "b.ch1/ab=1")};
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].sample = i < 3 ? "a" : "b";
    rows[i].derep = rows[i].label + ";sample=" + rows[i].sample;
  }
  return rows;
}

inline score::CallsFile Table(const std::vector<std::pair<std::string, char>> &lines) {
  score::CallsFile calls;
  calls.shape = score::CallsShape::kUchimeOut;
  for (const auto &[label, verdict] : lines)
    calls.calls.push_back({label, "",
                           verdict == 'Y'   ? score::Verdict::kChimera
                           : verdict == 'N' ? score::Verdict::kNotChimera
                                            : score::Verdict::kUnsure,
                           unsigned(calls.calls.size() + 1)});
  return calls;
}

inline score::CallsFile Fasta(const std::vector<std::pair<std::string, std::string>> &records) {
  score::CallsFile calls;
  for (const auto &[label, sequence] : records)
    calls.calls.push_back({label, sequence, score::Verdict::kUnsure,
                           unsigned(calls.calls.size() + 1)});
  return calls;
}

}  // namespace truth_test
