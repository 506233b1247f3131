// The per-sample lines of a --samples truth: which sample each call speaks
// about (its ;sample= field, the record its label names, or every sample
// for a record known by its letters alone or listed in a FASTA of the
// samples pooled), a sequence that is a species
// anywhere counted as a species, and a table's sequence left uncalled in a
// sample taking the detector's verdict over all samples.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score/match.h"
#include "score/sample_scores.h"
#include "truth/truth_test_support.h"

namespace {

using score::Call;
using score::CallsFile;
using score::CallsShape;
using score::FastaMeaning;
using truth::TruthRow;
using score::Verdict;
using truth_test::ChimeraRow;
using truth_test::FatalEnding;
using truth_test::SpeciesRow;
using truth_test::Fasta;
using truth_test::Table;
using truth_test::TwoSamples;

// "tp fp fn tn unsure" of every sample line, then of the pooled "all".
std::string Scored(const std::vector<TruthRow> &truth, const CallsFile &calls) {
  score::MatchOptions options;
  const score::MatchResult match = score::MatchCalls(truth, calls, options, "calls");
  std::string text;
  auto add = [&text](const score::ScoreLine &line) {
    const score::ScoreCounts &c = line.counts;
    text += line.bin + ":" + std::to_string(c.tp) + " " + std::to_string(c.fp) + " " +
            std::to_string(c.fn) + " " + std::to_string(c.tn) + " " +
            std::to_string(c.unsure) + "; ";
  };
  for (const score::ScoreLine &line :
       score::SampleScoreLines(truth, calls, match, options, "calls"))
    add(line);
  add(score::TallyScores(truth, match.scored).front());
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
      // A FASTA listing each sequence once, under the name of one sample, was
      // written from the samples pooled: it speaks for every sample.
      {"KeptFastaOfPooledSamples",
       Fasta({{"sp0/ab=5;sample=a;size=9", "AAAACCCC"},
              {"sp1/ab=4;sample=a;size=8", "GGGGTTTT"}}),
       "a:1 0 0 2 0; b:1 0 0 2 0; all:1 0 0 2 0; "},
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
  const score::MatchResult match = score::MatchCalls(truth, calls, score::MatchOptions{}, "calls");
  EXPECT_TRUE(score::SampleScoreLines(truth, calls, match, {}, "calls").empty());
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
      {Fasta({{"v;sample=a", "AAAACCCC"}, {"x;sample=c", "AAAACCCC"}}),
       "record 2 of calls ('x;sample=c') names sample 'c', which the truth has not"},
      {Fasta({{"y;sample=b", "AAAACCCC"}, {"y;sample=a", "AAAACCCC"}, {"z;sample=b", "ACACACAC"}}),
       "record 3 of calls ('z;sample=b') speaks about sample b, which did not read its "
       "sequence"},
  };
  for (const auto &c : cases) {
    const score::MatchResult match = score::MatchCalls(truth, c.calls, score::MatchOptions{}, "calls");
    EXPECT_EXIT(score::SampleScoreLines(truth, c.calls, match, {}, "calls"),
                ::testing::ExitedWithCode(1), FatalEnding(c.message))
        << c.message;
  }
}

}  // namespace
