// The score after denoising, per sample: a sequence reaches the samples
// its denoised records say (a sequence table's rows; a pooled FASTA reaches
// every sample), a record of a sample no denoised sequence reached there is
// lost in that sample, and a sequence is called in a sample as the calls
// naming it there say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score/denoised_match.h"
#include "score/denoised_samples.h"
#include "truth/truth_test_support.h"

namespace {

using score::CallsFile;
using score::CallsShape;
using truth_test::Table;
using truth_test::TwoSamples;

// A sequence table: the letters of each sequence, and the samples it has
// a count in.
CallsFile SequenceTable(const std::vector<std::pair<std::string, std::string>> &cells) {
  CallsFile table;
  table.shape = CallsShape::kSequenceTable;
  for (const auto &[letters, sample] : cells)
    table.calls.push_back({"seq" + std::to_string(table.calls.size()) + ";sample=" + sample,
                           letters, score::Verdict::kUnsure,
                           unsigned(table.calls.size() + 1)});
  return table;
}

// "tp fp fn tn lost_chimeras lost_species" of each sample's line.
std::string PerSample(const CallsFile &denoised, const CallsFile &calls) {
  const std::vector<truth::TruthRow> truth = TwoSamples();
  score::DenoisedMatch match =
      score::MatchDenoisedCalls(truth, denoised, calls, {}, "denoised", "calls");
  score::PlaceInSamples(truth, denoised, calls, {}, "denoised", "calls", match);
  std::string text;
  for (const score::DenoisedLine &line : score::TallyDenoisedSamples(truth, match)) {
    const score::ScoreCounts &c = line.score.counts;
    text += line.score.bin + ":" + std::to_string(c.tp) + " " + std::to_string(c.fp) + " " +
            std::to_string(c.fn) + " " + std::to_string(c.tn) + " " +
            std::to_string(line.denoised.lost_chimeras) + " " +
            std::to_string(line.denoised.lost_species) + "; ";
  }
  return text;
}

TEST(PipelineSamples, EachSampleThroughTheSequencesThatReachedIt) {
  // Denoising kept all three sequences in sample a and only AAAACCCC in b;
  // the detector then removed AAAATTTT.
  const CallsFile made = SequenceTable({{"AAAACCCC", "a"}, {"GGGGTTTT", "a"},
                                        {"AAAATTTT", "a"}, {"AAAACCCC", "b"}});
  const CallsFile kept =
      SequenceTable({{"AAAACCCC", "a"}, {"GGGGTTTT", "a"}, {"AAAACCCC", "b"}});
  EXPECT_EQ(PerSample(made, kept), "a:1 0 0 2 0 0; b:0 0 0 1 1 1; ");

  // A pipeline that pooled the samples: each sequence once, under the name
  // of whichever sample came first, called once, reaching every sample
  // (b.ch1 has sp1's letters, so it is a species).
  const CallsFile pooled = truth_test::Fasta(
      {{"d1;sample=a", "AAAACCCC"}, {"d2;sample=a", "GGGGTTTT"}, {"d3;sample=b", "AAAATTTT"}});
  EXPECT_EQ(PerSample(pooled, Table({{"d1;sample=a", 'N'}, {"d2;sample=a", 'N'},
                                     {"d3;sample=b", 'Y'}})),
            "a:1 0 0 2 0 0; b:1 0 0 2 0 0; ");
  // One record per sample, called in each: AAAATTTT passed in b though
  // flagged in a.
  const CallsFile each = truth_test::Fasta(
      {{"d1;sample=a", "AAAACCCC"}, {"d1;sample=b", "AAAACCCC"}, {"d2;sample=a", "GGGGTTTT"},
       {"d2;sample=b", "GGGGTTTT"}, {"d3;sample=a", "AAAATTTT"}, {"d3;sample=b", "AAAATTTT"}});
  EXPECT_EQ(PerSample(each, Table({{"d1;sample=a", 'N'}, {"d1;sample=b", 'N'},
                                   {"d2;sample=a", 'N'}, {"d2;sample=b", 'N'},
                                   {"d3;sample=a", 'Y'}, {"d3;sample=b", 'N'}})),
            "a:1 0 0 2 0 0; b:0 0 1 2 0 0; ");
}

}  // namespace
