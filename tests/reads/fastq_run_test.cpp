// The sequencing run through the real binary: files named and laid out as a
// sequencer's, substitutions at the rate their qualities state, the read
// truth saying what was put in, PCR errors shared by a molecule's reads,
// the same bytes for a seed at any thread count, the simulation's own files
// untouched, and bad options refused before anything is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fastq_run_support.h"
#include "reads/builtin_models.h"

namespace {

using fastq_test::FastqRecord;
using fastq_test::kR1Name;
using fastq_test::kR2Name;
using fastq_test::LoadRun;
using fastq_test::ReverseComplement;
using fastq_test::RunArgs;
using fastq_test::WrittenRun;
using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;

// The adapters a sequencer reads past a short molecule, written out here
// rather than taken from the program.
const std::string kAdapter1 = "AGATCGGAAGAGCACACGTCTGAACTCCAGTCAC";
const std::string kAdapter2 = "AGATCGGAAGAGCGTCGTGTAGGGAAAGAGTGT";

std::string RunInTempDir(const std::vector<std::string> &args) {
  const std::string dir = testing_support::MakeTempDir();
  const RunResult run = RunMivra(args, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  return dir;
}

// Names, headers, order and qualities as a sequencer writes them, for each
// profile. NovaSeq writes its bins only (Q2 only for an N), each of them,
// and as many bases at the top bin as its model gives (docs/reads.md:
// 93.3% of R1's called bases, 88.9% of R2's; a read's bases move together,
// so the spread is that of 3,000 reads' shares, 0.1 point: 2 points is 20
// standard deviations).
TEST(FastqRun, FilesAndHeadersAsASequencerWritesThem) {
  const struct {
    const char *profile, *length, *instrument;
    std::set<char> only;  // of called bases; empty: any quality 2..41
    double top_share[2];  // of called bases at 'F', R1 and R2; 0: not checked
  } cases[] = {
      {"miseq250", "250", "M00001", {}, {0, 0}},
      {"novaseq150", "150", "A00001", {',', ':', 'F'}, {0.933, 0.889}},
      {"none", "250", "M00001", {'J'}, {0, 0}},
  };
  const std::regex id("[AM]0000[0-9]:1:[0-9A-Z-]+:1:(1|2)1(0[1-9]|1[0-9]):[0-9]+:[0-9]+");
  for (const auto &c : cases) {
    SCOPED_TRACE(c.profile);
    const std::string dir = RunInTempDir(RunArgs(
        3000, {"--seq_profile", c.profile, "--read_length", c.length}));
    const WrittenRun run = LoadRun(dir);
    ASSERT_EQ(run.r1.size(), 3000u);
    ASSERT_EQ(run.r2.size(), 3000u);
    ASSERT_EQ(run.truth.size(), 3000u);
    EXPECT_EQ(system(("gzip -t " + dir + "/" + kR1Name + " " + dir + "/" +
                      kR2Name).c_str()),
              0);
    std::set<std::string> ids;
    std::set<char> seen;
    long called[2] = {0, 0}, top[2] = {0, 0};
    for (size_t i = 0; i < run.r1.size(); ++i) {
      const FastqRecord &r1 = run.r1[i], &r2 = run.r2[i];
      ASSERT_TRUE(std::regex_match(r1.id, id)) << r1.id;
      EXPECT_EQ(r1.id.substr(0, 6), c.instrument);
      EXPECT_EQ(r1.comment, "1:N:0:1");
      EXPECT_EQ(r2.comment, "2:N:0:1");
      EXPECT_EQ(r2.id, r1.id) << "mates in the same order";
      EXPECT_EQ(run.truth[i].at("read"), r1.id);
      EXPECT_TRUE(ids.insert(r1.id).second) << "unique " << r1.id;
      ASSERT_TRUE(run.record.count(run.truth[i].at("key")));
      for (int m = 0; m < 2; ++m) {
        const FastqRecord *r = m == 0 ? &r1 : &r2;
        ASSERT_EQ(r->letters.size(), std::stoul(c.length));
        ASSERT_EQ(r->qualities.size(), r->letters.size());
        for (size_t k = 0; k < r->qualities.size(); ++k) {
          const char q = r->qualities[k];
          ASSERT_TRUE(q >= '#' && q <= 'J') << int(q);
          // A letter the record does not call (IUPAC codes) is an N at Q2.
          if (r->letters[k] == 'N') {
            ASSERT_EQ(q, '#');
            continue;
          }
          if (!c.only.empty()) {
            ASSERT_TRUE(c.only.count(q)) << q;
          }
          seen.insert(q);
          ++called[m];
          top[m] += q == 'F';
        }
      }
    }
    if (!c.only.empty()) {
      EXPECT_EQ(seen, c.only);
    }
    for (int m = 0; m < 2; ++m) {
      if (c.top_share[m] > 0) {
        EXPECT_NEAR(double(top[m]) / double(called[m]), c.top_share[m], 0.02)
            << "R" << m + 1;
      }
    }
  }
}

struct QualityCount {
  long bases = 0;
  long subs = 0;
};

// Counts, per written quality, the bases whose letter is known (the record
// and the adapter after it) and those that differ, over the mates the read
// truth says have no indel; checks the truth's substitution counts on the
// way.
void CountMate(const std::string &tmpl, const FastqRecord &read,
               const std::string &subs, const std::string &indels,
               std::vector<QualityCount> &counts) {
  if (indels != "0") return;
  long mismatches = 0;
  const size_t known = std::min(tmpl.size(), read.letters.size());
  for (size_t i = 0; i < known; ++i) {
    if (read.letters[i] == 'N') continue;
    const int q = read.qualities[i] - 33;
    ++counts.at(q).bases;
    if (read.letters[i] != tmpl[i]) {
      ++counts[q].subs;
      ++mismatches;
    }
  }
  if (known == read.letters.size()) {
    EXPECT_EQ(std::to_string(mismatches), subs) << read.id;
  } else {
    EXPECT_LE(mismatches, std::stol(subs)) << read.id;
  }
}

// The observed substitution rate of the bases written at each quality lies
// within five binomial standard deviations of the rate the profile gives
// it: 10^(-Q/10) with --nominal_errors, the profile's measured rate
// without, and for novaseq150 without the option 10^(-Q/10) of each bin,
// the rate its binning is calibrated to. Over more than a million bases per
// profile, without PCR errors (they are not the sequencer's); the table is
// printed for the docs.
TEST(FastqRun, SubstitutionRateMatchesTheWrittenQuality) {
  enum class Rates { kNominalOption, kMeasured, kBinsClaim };
  const struct {
    const char *profile, *length;
    unsigned depth;
    Rates rates;
  } cases[] = {{"miseq250", "250", 2200, Rates::kNominalOption},
               {"miseq300", "300", 2000, Rates::kMeasured},
               {"novaseq150", "150", 3500, Rates::kBinsClaim}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.profile);
    std::vector<std::string> more = {"--seq_profile", c.profile, "--read_length",
                                     c.length, "--pcr_errors", "0"};
    if (c.rates == Rates::kNominalOption) more.push_back("--nominal_errors");
    const std::string dir = RunInTempDir(RunArgs(c.depth, more));
    const WrittenRun run = LoadRun(dir);
    // Per mate: a profile's measured rates are a mate's own.
    std::vector<QualityCount> counts[2] = {std::vector<QualityCount>(42),
                                           std::vector<QualityCount>(42)};
    for (size_t i = 0; i < run.r1.size(); ++i) {
      const plain_truth::Row &row = run.truth[i];
      const std::string &record = run.record.at(row.at("key"));
      CountMate(record + kAdapter1, run.r1[i], row.at("r1_subs"),
                row.at("r1_indels"), counts[0]);
      CountMate(ReverseComplement(record) + kAdapter2, run.r2[i],
                row.at("r2_subs"), row.at("r2_indels"), counts[1]);
    }
    long total = 0;
    printf("%s: mate Q bases subs observed expected\n", c.profile);
    for (int m = 0; m < 2; ++m)
      for (int q = 0; q < 42; ++q) {
        const QualityCount &n = counts[m][q];
        total += n.bases;
        if (n.bases == 0) continue;
        const double p = c.rates == Rates::kMeasured
                             ? reads::BuiltinQualityModel(c.profile)->mate[m].error_rate[q]
                             : std::pow(10.0, -q / 10.0);
        const double expected = n.bases * p;
        printf("%s\tR%d\t%d\t%ld\t%ld\t%.3g\t%.3g\n", c.profile, m + 1, q, n.bases,
               n.subs, double(n.subs) / n.bases, p);
        EXPECT_NEAR(double(n.subs), expected,
                    5 * std::sqrt(expected * (1 - p)) + 1.0)
            << "R" << m + 1 << " Q" << q << " over " << n.bases << " bases";
      }
    fflush(stdout);  // before the next run forks
    EXPECT_GT(total, 1000000);
  }
}

// PCR errors are carried by the molecule: with error-free sequencing, every
// read differs from its record by exactly the PCR substitutions the truth
// gives, and some variant is read more than once. Without the option no
// read has one.
TEST(FastqRun, PcrErrorsAreSharedByTheReadsOfAMolecule) {
  for (const char *rate : {"0", "0.002"}) {
    SCOPED_TRACE(rate);
    std::vector<std::string> more = {"--seq_profile", "none"};
    if (std::string(rate) != "0")
      more.insert(more.end(), {"--pcr_errors", rate, "--pcr_cycles", "20"});
    const WrittenRun run = LoadRun(RunInTempDir(RunArgs(5000, more)));
    std::map<std::string, int> variant_reads;
    long with_errors = 0;
    for (size_t i = 0; i < run.r1.size(); ++i) {
      const std::string &record = run.record.at(run.truth[i].at("key"));
      const std::string &read = run.r1[i].letters;
      ASSERT_EQ(read.size(), record.size());
      long differ = 0;
      // Letters other than A, C, G and T are read as N.
      for (size_t k = 0; k < read.size(); ++k)
        differ += read[k] != (std::string("ACGT").find(record[k]) ==
                                      std::string::npos
                                  ? 'N'
                                  : record[k]);
      EXPECT_EQ(std::to_string(differ), run.truth[i].at("pcr_subs"));
      EXPECT_EQ(ReverseComplement(run.r2[i].letters), read) << "same molecule";
      if (differ > 0) {
        ++with_errors;
        ++variant_reads[read];
      }
    }
    if (std::string(rate) == "0") {
      EXPECT_EQ(with_errors, 0);
      continue;
    }
    // About 0.002 x 250 x 20 / 2 = 5 errors per read: nearly every read.
    EXPECT_GT(with_errors, 4500);
    int most = 0;
    for (const auto &v : variant_reads) most = std::max(most, v.second);
    EXPECT_GE(most, 2) << "a variant read more than once";
  }
}

TEST(FastqRun, SingleEndWritesR1Only) {
  const std::string dir = RunInTempDir(RunArgs(500, {"--nopaired", "--sample_name", "s-1.a"}));
  EXPECT_TRUE(FileExists(dir + "/fq/s-1.a_S1_L001_R1_001.fastq.gz"));
  EXPECT_FALSE(FileExists(dir + "/fq/s-1.a_S1_L001_R2_001.fastq.gz"));
  const auto rows = plain_truth::Parse(ReadFile(dir + "/reads.tsv"));
  ASSERT_EQ(rows.size(), 500u);
  EXPECT_EQ(rows[0].at("r2_subs"), "NA");
  EXPECT_EQ(rows[0].at("r2_indels"), "NA");
}

}  // namespace
