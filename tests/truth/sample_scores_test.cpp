// The per-sample lines of a --samples truth: which sample each call speaks
// about (its ;sample= field, the record its label names, or every sample
// for a record known by its letters alone), a sequence that is a species
// anywhere counted as a species, and a table's sequence left uncalled in a
// sample taking the detector's verdict over all samples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "truth/match.h"
#include "truth/sample_scores.h"
#include "truth_test_support.h"

namespace {

using truth::Call;
using truth::CallsFile;
using truth::CallsShape;
using truth::FastaMeaning;
using truth::TruthRow;
using truth::Verdict;
using truth_test::ChimeraRow;
using truth_test::FatalEnding;
using truth_test::SpeciesRow;

// Two samples' dereplicated records. a.ch0 and b.ch0 are one chimera made
// in each sample; b.ch1 has the letters of sp1, a species of sample a.
std::vector<TruthRow> TwoSamples() {
  std::vector<TruthRow> rows = {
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

CallsFile Table(const std::vector<std::pair<std::string, char>> &lines) {
  CallsFile calls;
  calls.shape = CallsShape::kUchimeOut;
  for (const auto &[label, verdict] : lines)
    calls.calls.push_back({label, "",
                           verdict == 'Y'   ? Verdict::kChimera
                           : verdict == 'N' ? Verdict::kNotChimera
                                            : Verdict::kUnsure,
                           unsigned(calls.calls.size() + 1)});
  return calls;
}

CallsFile Fasta(const std::vector<std::pair<std::string, std::string>> &records) {
  CallsFile calls;
  for (const auto &[label, sequence] : records)
    calls.calls.push_back({label, sequence, Verdict::kUnsure,
                           unsigned(calls.calls.size() + 1)});
  return calls;
}

// "tp fp fn tn unsure" of every sample line, then of the pooled "all".
std::string Scored(const std::vector<TruthRow> &truth, const CallsFile &calls) {
  truth::MatchOptions options;
  const truth::MatchResult match = truth::MatchCalls(truth, calls, options, "calls");
  std::string text;
  auto add = [&text](const truth::ScoreLine &line) {
    const truth::ScoreCounts &c = line.counts;
    text += line.bin + ":" + std::to_string(c.tp) + " " + std::to_string(c.fp) + " " +
            std::to_string(c.fn) + " " + std::to_string(c.tn) + " " +
            std::to_string(c.unsure) + "; ";
  };
  for (const truth::ScoreLine &line :
       truth::SampleScoreLines(truth, calls, match, options, "calls"))
    add(line);
  add(truth::TallyScores(truth, match.scored).front());
  return text;
}

struct SampleCase {
  const char *name;
  CallsFile calls;
  const char *expected;  // sample a, sample b, then all
};

TEST(SampleScores, EachSampleScoredOnWhatTheCallsSayThere) {
  const std::vector<TruthRow> truth = TwoSamples();
  const SampleCase cases[] = {
      // b.ch0 passed in b though a.ch0 was caught in a: the pooled line
      // (strongest verdict) hides the miss that sample b's line shows;
      // b.ch1 is sp1's letters, so flagging it is a false positive.
      {"TableWithSampleFields",
       Table({{"sp0/ab=5;sample=a;size=9", 'N'}, {"sp1/ab=4;sample=a;size=8", 'N'},
              {"a.ch0/ab=1;sample=a;size=2", 'Y'}, {"sp0/ab=7;sample=b;size=9", 'N'},
              {"b.ch0/ab=1;sample=b;size=2", 'N'}, {"b.ch1/ab=1;sample=b;size=1", 'Y'}}),
       "a:1 0 0 2 0; b:0 1 1 1 0; all:1 1 0 1 0; "},
      // A kept FASTA of labelled records: what is missing in a sample was
      // flagged there.
      {"KeptFastaWithSampleFields",
       Fasta({{"sp0/ab=5;sample=a;size=9", "AAAACCCC"},
              {"sp1/ab=4;sample=a;size=8", "GGGGTTTT"},
              {"sp0/ab=7;sample=b;size=9", "AAAACCCC"},
              {"b.ch0/ab=1;sample=b;size=2", "AAAATTTT"}}),
       "a:1 0 0 2 0; b:0 1 1 1 0; all:0 0 1 2 0; "},
      // Records known by their letters alone speak in every sample.
      {"KeptFastaByLetters", Fasta({{"asv1", "AAAACCCC"}, {"asv2", "GGGGTTTT"}}),
       "a:1 0 0 2 0; b:1 0 0 2 0; all:1 0 0 2 0; "},
      // Sample b's records are called nowhere: they take the verdict on their
      // letters over all samples.
      {"TableOfOneSampleOnly",
       Table({{"sp0/ab=5;sample=a", 'N'}, {"sp1/ab=4;sample=a", '?'}, {"a.ch0/ab=1;sample=a", 'Y'}}),
       "a:1 0 0 1 1; b:1 0 0 1 1; all:1 0 0 1 1; "},
  };
  for (const SampleCase &c : cases) EXPECT_EQ(Scored(truth, c.calls), c.expected) << c.name;
}

TEST(SampleScores, OneSampleTruthHasNoSampleLines) {
  std::vector<TruthRow> truth = TwoSamples();
  truth.resize(3);
  for (TruthRow &row : truth) {
    row.sample.clear();
    row.derep = row.label;
  }
  const CallsFile calls = Table({{"sp0/ab=5", 'N'}, {"sp1/ab=4", 'N'}, {"a.ch0/ab=1", 'Y'}});
  const truth::MatchResult match = truth::MatchCalls(truth, calls, truth::MatchOptions{}, "calls");
  EXPECT_TRUE(truth::SampleScoreLines(truth, calls, match, {}, "calls").empty());
}

TEST(SampleScoresDeath, ACallAboutASampleThatDidNotReadItIsRefused) {
  std::vector<TruthRow> truth = TwoSamples();
  truth.push_back(SpeciesRow(6, "sp2", "ACACACAC", "sp2/ab=3"));
  truth.back().sample = "a";
  truth.back().derep = "sp2/ab=3;sample=a";
  const struct {
    CallsFile calls;
    const char *message;
  } cases[] = {
      {Fasta({{"x;sample=c", "AAAACCCC"}}),
       "record 1 of calls ('x;sample=c') names sample 'c', which the truth has not"},
      {Fasta({{"y;sample=b", "AAAACCCC"}, {"z;sample=b", "ACACACAC"}}),
       "record 2 of calls ('z;sample=b') speaks about sample b, which did not read its "
       "sequence"},
  };
  for (const auto &c : cases) {
    const truth::MatchResult match = truth::MatchCalls(truth, c.calls, truth::MatchOptions{}, "calls");
    EXPECT_EXIT(truth::SampleScoreLines(truth, c.calls, match, {}, "calls"),
                ::testing::ExitedWithCode(1), FatalEnding(c.message))
        << c.message;
  }
}

}  // namespace
