// The abundances the model search is given: what the detector saw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score/detector_models.h"
#include "truth/truth_test_support.h"

namespace {

using score::DetectorInput;
using score::DetectorModels;
using score::ModelKind;
using score::ModelScope;
using truth_test::ChimeraRow;
using truth_test::SpeciesRow;

const std::string kA = "ACGTTGCAAGCTTCGAGGATCCATGG";
const std::string kB = "ACCTTGGAAGATTCCAGGTTCCTTGC";
const std::string kJoin = kA.substr(0, 13) + kB.substr(13);

// A, B and their join read in sample "a"; the join's letters read again
// in a record of its own that went into the same dereplicated record.
std::vector<truth::TruthRow> Reads(unsigned parent_reads) {
  std::vector<truth::TruthRow> rows = {
      SpeciesRow(0, "spA", kA, "spA/ab=9"), SpeciesRow(1, "spB", kB, "spB/ab=9"),
      ChimeraRow(2, {"spA", "spB"}, {13}, 90.0, kJoin, "ch0/ab=1"),
      ChimeraRow(3, {"spA", "spB"}, {13}, 90.0, kJoin, "ch1/ab=1")};
  const unsigned reads[] = {parent_reads, parent_reads, 3, 3};
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].reads = reads[i];
    rows[i].derep = rows[i < 3 ? i : 2].label;
  }
  return rows;
}

TEST(DetectorModels, AbundanceIsWhatTheDetectorSaw) {
  // The dereplicated join holds 6 reads, so parents need more than 12;
  // as records of --output, ab=10 against the join's 1.5 + 1.5.
  struct Case {
    const char *name;
    unsigned parent_reads;
    DetectorInput input;
    ModelKind join;
  };
  const Case cases[] = {
      {"parents above twice the dereplicated record", 13, DetectorInput::kDerep,
       ModelKind::kExact},
      {"twice the representative's reads alone is not enough", 10,
       DetectorInput::kDerep, ModelKind::kNone},
      {"labels' abundances summed", 10, DetectorInput::kOutput, ModelKind::kExact},
  };
  for (const Case &c : cases) {
    const std::vector<truth::TruthRow> truth = Reads(c.parent_reads);
    const auto models = DetectorModels(truth, c.input, {}, ModelScope::kPooled);
    ASSERT_TRUE(models[2]) << c.name;
    EXPECT_EQ(models[2]->kind, c.join) << c.name;
    // The record that went into the join's dereplicated record shares it.
    ASSERT_TRUE(models[3]) << c.name;
    EXPECT_EQ(models[3]->kind, c.join) << c.name;
    const truth::ModelColumns fields = score::FormatRowModel(truth, models[2]);
    if (c.join == ModelKind::kExact) {
      EXPECT_EQ(fields.parents, "output:0,output:1") << c.name;
      // kA and kB agree on letters 11-13: the join lies anywhere there.
      EXPECT_EQ(fields.join, "11-14") << c.name;
    }
  }
}

TEST(DetectorModels, PerSampleSearchesEachSampleAlone) {
  // Sample b reads the join again, but its parents only in sample a.
  std::vector<truth::TruthRow> truth = Reads(13);
  truth.push_back(ChimeraRow(4, {"spA", "spB"}, {13}, 90.0, kJoin, "ch2/ab=1"));
  truth.back().reads = 1;
  for (truth::TruthRow &row : truth) {
    row.sample = row.index == 4 ? "b" : "a";
    row.derep = (row.index == 3 ? truth[2].label : row.label) + ";sample=" + row.sample;
  }
  const auto pooled = DetectorModels(truth, DetectorInput::kDerep, {}, ModelScope::kPooled);
  const auto per_sample =
      DetectorModels(truth, DetectorInput::kDerep, {}, ModelScope::kPerSample);
  // Pooled, the join has 7 reads: 13 is not above 14.
  EXPECT_EQ(pooled[2]->kind, ModelKind::kNone);
  EXPECT_EQ(pooled[4]->kind, ModelKind::kNone);
  EXPECT_EQ(per_sample[2]->kind, ModelKind::kExact);
  EXPECT_EQ(per_sample[4]->kind, ModelKind::kNone);
  EXPECT_EQ(score::FormatRowModel(truth, per_sample[4]).parents, "NA");
}

}  // namespace
