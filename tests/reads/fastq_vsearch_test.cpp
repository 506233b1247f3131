// The FASTQ files in the real vsearch: pairs merge back into their records'
// letters, and the whole amplicon pipeline (merge, quality filter,
// dereplicate, denoise, chimera detection) runs on them unchanged, its calls
// scored by --score and checked against a count made here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fastq_run_support.h"
#include "truth/truth_test_support.h"

namespace {

using fastq_test::LoadRun;
using fastq_test::RunArgs;
using fastq_test::WrittenRun;
using testing_support::FastaRecord;
using testing_support::ParseFasta;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;

using testing_support::HaveVsearch;

int Shell(const std::string &dir, const std::string &command) {
  return system(("cd '" + dir + "' && " + command + " 2>/dev/null").c_str());
}

const std::string kMerge =
    "vsearch --quiet --threads 1 --fastq_mergepairs "
    "fq/mivra_S1_L001_R1_001.fastq.gz --reverse "
    "fq/mivra_S1_L001_R2_001.fastq.gz";

std::string IdOf(const std::string &label) {
  return label.substr(0, label.find(' '));
}

// Error-free pairs all merge into exactly their record's letters, also when
// the reads run on into the adapter (vsearch then trims the overhangs).
// With a MiSeq profile at least 60% of the pairs merge: a real MiSeq 2x250
// run of V4 amplicons (DADA2's sample 2) merges 64% with vsearch's
// defaults, its poor R2 ends failing the rest.
TEST(FastqVsearch, PairsMergeIntoTheirRecords) {
  if (!HaveVsearch()) GTEST_SKIP() << "vsearch is not installed";
  const struct {
    const char *profile, *length, *options;
    double least_share;
    bool exact;
  } cases[] = {
      {"none", "250", "", 1.0, true},
      {"none", "300", " --fastq_allowmergestagger", 1.0, true},
      {"miseq250", "250", "", 0.60, false},
  };
  constexpr unsigned kPairs = 4000;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + c.length);
    const std::string dir = testing_support::MakeTempDir();
    const RunResult run = RunMivra(
        RunArgs(kPairs, {"--seq_profile", c.profile, "--read_length", c.length}),
        dir);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(Shell(dir, kMerge + c.options + " --fastaout merged.fa"), 0);
    const WrittenRun written = LoadRun(dir);
    std::map<std::string, std::string> key_of;
    for (const plain_truth::Row &row : written.truth)
      key_of[row.at("read")] = row.at("key");
    const std::vector<FastaRecord> merged = ParseFasta(ReadFile(dir + "/merged.fa"));
    EXPECT_GE(double(merged.size()), c.least_share * kPairs);
    size_t exact = 0;
    for (const FastaRecord &m : merged) {
      const std::string &record = written.record.at(key_of.at(IdOf(m.Label)));
      std::string called = record;  // uncalled letters are read as N
      for (char &ch : called)
        if (std::string("ACGT").find(ch) == std::string::npos) ch = 'N';
      exact += m.Seq == called;
      if (c.exact) {
        EXPECT_EQ(m.Seq, called) << m.Label;
      }
    }
    printf("%s 2x%s: %zu of %u pairs merged, %zu exactly their record\n",
           c.profile, c.length, merged.size(), kPairs, exact);
    fflush(stdout);  // before the next run forks
  }
}

// The letters of every record of the community, upper case.
std::map<std::string, size_t> RecordIndex(const std::string &dir) {
  std::map<std::string, size_t> index;
  const std::vector<FastaRecord> out = ParseFasta(ReadFile(dir + "/out.fa"));
  for (size_t i = 0; i < out.size(); ++i)
    index.emplace(plain_truth::Upper(out[i].Seq), i);
  return index;
}

// The vsearch pipeline on a small community sequenced with MiSeq errors.
// The chimeras it flags that are exactly a record (denoising recovers most
// records exactly) are scored by --score; the score table must equal the
// count made here from the truth: the flagged rows are chimeras (tp) or
// species (fp), every other row the detector could have met is a fn or tn.
TEST(FastqVsearch, AmpliconPipelineEndToEndIsScored) {
  if (!HaveVsearch()) GTEST_SKIP() << "vsearch is not installed";
  const std::string dir = testing_support::MakeTempDir();
  RunResult run = fastq_test::RunChimericV4(dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // Chimeras shorter than the reads run into the adapter: their pairs merge
  // staggered, the overhangs trimmed.
  ASSERT_EQ(Shell(dir, kMerge + " --fastq_allowmergestagger --fastqout merged.fq"), 0);
  ASSERT_EQ(Shell(dir, "vsearch --quiet --fastq_filter merged.fq "
                       "--fastq_maxee 1 --fastaout filtered.fa"), 0);
  ASSERT_EQ(Shell(dir, "vsearch --quiet --derep_fulllength filtered.fa "
                       "--sizeout --output derep.fa"), 0);
  ASSERT_EQ(Shell(dir, "vsearch --quiet --threads 1 --cluster_unoise "
                       "derep.fa --centroids denoised.fa"), 0);
  ASSERT_EQ(Shell(dir, "vsearch --quiet --uchime3_denovo denoised.fa "
                       "--chimeras chimeras.fa --nonchimeras kept.fa"), 0);

  const std::map<std::string, size_t> records = RecordIndex(dir);
  const std::vector<FastaRecord> denoised = ParseFasta(ReadFile(dir + "/denoised.fa"));
  size_t denoised_exact = 0;
  for (const FastaRecord &d : denoised) denoised_exact += records.count(d.Seq);
  EXPECT_GE(denoised_exact * 10, denoised.size() * 8)
      << "denoising gives back records' letters";

  std::set<size_t> flagged;
  std::string exact_calls;
  for (const FastaRecord &f : ParseFasta(ReadFile(dir + "/chimeras.fa"))) {
    const auto found = records.find(f.Seq);
    if (found == records.end()) continue;
    flagged.insert(found->second);
    exact_calls += ">" + f.Label + "\n" + f.Seq + "\n";
  }
  testing_support::WriteFile(dir + "/exact_chimeras.fa", exact_calls);
  run = RunMivra({"--score", "exact_chimeras.fa", "--score_as", "flagged",
                  "--truth", "truth.tsv", "--scoreout", "score.tsv"},
                 dir);
  ASSERT_EQ(run.status, 0) << run.err;

  const std::vector<plain_truth::Row> truth =
      plain_truth::Parse(ReadFile(dir + "/truth.tsv"));
  truth_test::ScoreTally tally;
  unsigned tp = 0;
  for (const plain_truth::Row &row : truth) {
    // The rows the detector could meet: one per distinct sequence read.
    if (row.at("file") != "output" || row.at("derep") != row.at("label"))
      continue;
    const bool chimera = row.at("kind") == "chimera";
    const bool called = flagged.count(std::stoul(row.at("index"))) > 0;
    tp += chimera && called;
    tally.Add(chimera, unsigned(std::stoul(row.at("segments"))),
              strtod(row.at("top_identity").c_str(), nullptr),
              called ? 'Y' : 'N', plain_truth::Skew(row),
              row.at("made_from") == "NA" ? "" : row.at("made_from"));
  }
  EXPECT_EQ(ReadFile(dir + "/score.tsv"), tally.Table());
  EXPECT_GT(tp, 0u) << "the detector finds chimeras after denoising";
  printf("pipeline: %zu denoised, %zu exactly a record; %zu flagged exactly "
         "a record, %u of them chimeras\n",
         denoised.size(), denoised_exact, flagged.size(), tp);
}

}  // namespace
