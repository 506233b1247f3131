// Long reads (--seq_profile hifi and ont): whole molecules in a random
// orientation, single-end; HiFi qualities against 500 real CCS reads of
// full-length 16S (r-bioc-dada2's samPB.fastq.gz), the kinds of error
// against the profiles' shares, nanopore identity against its stated
// distribution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "fastq_run_support.h"
#include "reads/long_read_profile.h"
#include "reads/long_read_simulator.h"
#include "reads/reads_random.h"
#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using namespace fastq_test;
using testing_support::DataPath;
using testing_support::MakeTempDir;
using testing_support::ParseFasta;
using testing_support::ReadFile;
using testing_support::RunMivra;

constexpr const char *kSamPB = "/usr/lib/R/site-library/dada2/extdata/samPB.fastq.gz";
constexpr const char *kLongR1 = "fq/mivra_S1_L001_R1_001.fastq.gz";

std::vector<std::string> LongRunArgs(const char *profile, unsigned depth,
                                     std::vector<std::string> more = {}) {
  std::vector<std::string> args = {
      "--input", DataPath("species-12.fa"), "--output", "out.fa", "--quiet",
      "--mivra_iters", "1", "--mivra_nperiter", "6", "--depth",
      std::to_string(depth), "--fastqout", "fq", "--readtruth", "reads.tsv",
      "--seq_profile", profile};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

double MeanQuality(const std::string &qualities) {
  double sum = 0;
  for (char c : qualities) sum += c - 33;
  return sum / double(qualities.size());
}

double ExpectedErrors(const std::string &qualities) {
  double sum = 0;
  for (char c : qualities) sum += std::pow(10.0, -(c - 33) / 10.0);
  return sum;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Largest gap between the two empirical distribution functions.
double KolmogorovSmirnov(std::vector<double> a, std::vector<double> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  double most = 0;
  for (const std::vector<double> *side : {&a, &b})
    for (double x : *side) {
      const double fa = double(std::upper_bound(a.begin(), a.end(), x) - a.begin()) / a.size();
      const double fb = double(std::upper_bound(b.begin(), b.end(), x) - b.begin()) / b.size();
      most = std::max(most, std::fabs(fa - fb));
    }
  return most;
}

struct QualityFigures {
  std::vector<double> means;
  double median_ee = 0;
  double top_share = 0;
};

QualityFigures Measure(const std::vector<FastqRecord> &reads) {
  QualityFigures f;
  std::vector<double> ee;
  size_t top = 0, bases = 0;
  for (const FastqRecord &r : reads) {
    f.means.push_back(MeanQuality(r.qualities));
    ee.push_back(ExpectedErrors(r.qualities));
    top += size_t(std::count(r.qualities.begin(), r.qualities.end(), '~'));
    bases += r.qualities.size();
  }
  f.median_ee = Median(ee);
  f.top_share = double(top) / double(bases);
  return f;
}

// The real binary's HiFi reads: per-read mean quality within KS distance
// 0.05 of samPB's, its median expected errors and share of Q93 bases
// close to samPB's; each read without errors is its molecule or the
// molecule's reverse complement, as its strand says, and the strands
// split as a fair coin.
TEST(LongReads, HifiReadsAsRealCcsReads) {
  if (!testing_support::FileExists(kSamPB)) GTEST_SKIP() << "no " << kSamPB;
  const std::string dir = MakeTempDir();
  const auto run = RunMivra(LongRunArgs("hifi", 4000), dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(testing_support::FileExists(dir + "/fq/mivra_S1_L001_R2_001.fastq.gz"));
  const WrittenRun written = LoadRun(dir, false);
  ASSERT_EQ(written.r1.size(), 4000u);
  ASSERT_EQ(written.truth.size(), 4000u);

  const QualityFigures ours = Measure(written.r1);
  const QualityFigures real = Measure(ParseFastq(ReadGzip(kSamPB)));
  ASSERT_EQ(real.means.size(), 500u);
  EXPECT_LE(KolmogorovSmirnov(ours.means, real.means), 0.05);
  EXPECT_NEAR(ours.median_ee, real.median_ee, 0.04);
  EXPECT_NEAR(ours.top_share, real.top_share, 0.015);

  unsigned forward = 0, checked = 0;
  for (size_t i = 0; i < written.r1.size(); ++i) {
    const plain_truth::Row &row = written.truth[i];
    const FastqRecord &read = written.r1[i];
    ASSERT_EQ(row.at("read"), read.id);
    const bool plus = row.at("strand") == "+";
    EXPECT_EQ(read.comment, plus ? "strand=+" : "strand=-");
    forward += plus;
    if (row.at("r1_subs") != "0" || row.at("r1_indels") != "0" || row.at("pcr_subs") != "0")
      continue;
    const std::string &molecule = written.record.at(row.at("key"));
    EXPECT_EQ(read.letters, plus ? molecule : ReverseComplement(molecule)) << read.id;
    ++checked;
  }
  // Most molecules carry a PCR error (5e-5 per base over 30 cycles).
  EXPECT_GT(checked, 600u);
  // Binomial(4000, 1/2): sd 31.6; 4 sd.
  EXPECT_NEAR(double(forward), 2000.0, 4 * 31.6);
}

std::string RealMolecule() {
  const auto species = ParseFasta(ReadFile(DataPath("species-12.fa")));
  std::string upper = species[0].Seq;
  for (char &c : upper) c = char(toupper((unsigned char)c));
  return upper;
}

// Bases in runs of 3 or more equal letters, counted here afresh.
size_t BasesInRuns(const std::string &s) {
  size_t count = 0, start = 0;
  for (size_t i = 1; i <= s.size(); ++i)
    if (i == s.size() || s[i] != s[start]) {
      if (i - start >= 3) count += i - start;
      start = i;
    }
  return count;
}

struct ErrorTotals {
  double substitutions = 0, insertions = 0, deletions = 0, homopolymer = 0;
  std::vector<double> identity;
};

ErrorTotals Simulate(const reads::LongReadProfile &profile, unsigned reads_count,
                     std::vector<double> *stated_error = nullptr) {
  const std::string molecule = RealMolecule();
  reads::LongReadSimulator simulator(profile);
  reads::ReadRandom random(7);
  std::string letters, qualities;
  ErrorTotals t;
  for (unsigned k = 0; k < reads_count; ++k) {
    const reads::LongReadErrors e = simulator.Read(molecule, random, letters, qualities);
    EXPECT_EQ(letters.size(), molecule.size() + e.insertions - e.deletions);
    EXPECT_EQ(qualities.size(), letters.size());
    t.substitutions += e.substitutions;
    t.insertions += e.insertions;
    t.deletions += e.deletions;
    t.homopolymer += e.homopolymer_indels;
    t.identity.push_back(1.0 - double(e.substitutions + e.indels()) / molecule.size());
    if (stated_error) stated_error->push_back(ExpectedErrors(qualities) / qualities.size());
  }
  return t;
}

// The share of indels in homopolymer runs: errors fall on a base in a run
// `w` times as often as elsewhere, and there every error is an indel,
// elsewhere (1 - substitution share) of them: w H / (w H + (1 - s) N).
double ExpectedHomopolymerShare(const reads::LongReadProfile &p, double weight) {
  const std::string molecule = RealMolecule();
  const double in_runs = double(BasesInRuns(molecule));
  const double outside = double(molecule.size()) - in_runs;
  return weight * in_runs / (weight * in_runs + (1 - p.substitution_share) * outside);
}

void ExpectShare(double part, double whole, double p, const char *what) {
  const double sd = std::sqrt(p * (1 - p) / whole);
  EXPECT_NEAR(part / whole, p, 4 * sd) << what << " of " << whole;
}

TEST(LongReads, IndelsMostlyInHomopolymers) {
  for (const char *name : {"hifi", "ont"}) {
    const reads::LongReadProfile &p = *reads::FindLongReadProfile(name);
    const bool hifi = std::string(name) == "hifi";
    const ErrorTotals t = Simulate(p, hifi ? 20000 : 400);
    const double indels = t.insertions + t.deletions;
    ASSERT_GT(indels, 500) << name;
    const double weight = hifi ? p.homopolymer_low_weight : p.homopolymer_error_weight;
    const double share = ExpectedHomopolymerShare(p, weight);
    EXPECT_GT(share, 0.5) << name;
    ExpectShare(t.homopolymer, indels, share, name);
  }
}

// Nanopore R10.4.1 SUP: identity 98-99% for most reads, 98.5% on average;
// the qualities state fewer errors than the reads carry.
TEST(LongReads, NanoporeIdentityAndOverstatedQualities) {
  std::vector<double> stated;
  const ErrorTotals t = Simulate(*reads::FindLongReadProfile("ont"), 1000, &stated);
  double mean = 0;
  unsigned within = 0;
  for (double identity : t.identity) {
    mean += identity / t.identity.size();
    within += identity >= 0.98 && identity <= 0.99;
  }
  EXPECT_NEAR(mean, 0.985, 0.002);
  EXPECT_NEAR(Median(t.identity), 0.985, 0.002);
  EXPECT_GT(within, 600u);
  double stated_mean = 0;
  for (double e : stated) stated_mean += e / stated.size();
  EXPECT_LT(stated_mean, 0.75 * (1 - mean));
  // In runs, deletions: 80% of the indels there. Outside: substitutions.
  EXPECT_GT(t.deletions, t.insertions);
}

// vsearch's quality filter (maxEE 1, qualities up to 93 as for real HiFi
// reads) keeps as large a share of our HiFi reads as of samPB's, within 4
// sd of the two binomial shares.
TEST(LongReads, VsearchFiltersHifiReadsAsRealOnes) {
  if (!testing_support::HaveVsearch()) GTEST_SKIP() << "vsearch is not installed";
  if (!testing_support::FileExists(kSamPB)) GTEST_SKIP() << "no " << kSamPB;
  const std::string dir = MakeTempDir();
  const auto run = RunMivra(LongRunArgs("hifi", 2000, {"--pcr_errors", "0"}), dir);
  ASSERT_EQ(run.status, 0) << run.err;
  auto kept_share = [&](const std::string &fastq, double reads) {
    const std::string command = "cd '" + dir + "' && vsearch --quiet --threads 1 "
                                "--fastq_filter '" + fastq + "' --fastq_qmax 93 "
                                "--fastq_maxee 1 --fastaout kept.fa 2>/dev/null";
    EXPECT_EQ(system(command.c_str()), 0) << command;
    return double(ParseFasta(ReadFile(dir + "/kept.fa")).size()) / reads;
  };
  const double ours = kept_share(kLongR1, 2000);
  const double real = kept_share(kSamPB, 500);
  const double sd = std::sqrt(real * (1 - real) * (1.0 / 500 + 1.0 / 2000));
  EXPECT_NEAR(ours, real, 4 * sd);
  EXPECT_LT(real, 0.99);  // the filter does bite on real reads
}

// --concatemers F: each read written joins two molecules with probability
// F (4 binomial sd); the truth names both, and an error-free one is the
// two molecules end to end (HiFi) or head to head through the adapter
// (nanopore), in the orientation its strand says.
TEST(LongReads, ConcatemersAtTheShareAsked) {
  const std::string kNanoporeJoin = "TTTTTTTTCCTGTACTTCGTTCAGTTACGTATTGCT";
  for (const char *profile : {"hifi", "ont"}) {
    SCOPED_TRACE(profile);
    const std::string dir = MakeTempDir();
    const auto run = RunMivra(
        LongRunArgs(profile, 4000, {"--concatemers", "0.1", "--pcr_errors", "0"}), dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const WrittenRun written = LoadRun(dir, false);
    const double n = double(written.truth.size());
    unsigned joined = 0, checked = 0;
    for (size_t i = 0; i < written.truth.size(); ++i) {
      const plain_truth::Row &row = written.truth[i];
      if (row.at("concatemer") == "NA") continue;
      ++joined;
      const std::string &first = written.record.at(row.at("key"));
      const std::string &second = written.record.at(row.at("concatemer"));
      const std::string whole = std::string(profile) == "hifi"
                                    ? first + second
                                    : first + kNanoporeJoin + ReverseComplement(second);
      // Nanopore reads of 3,000 letters are never error-free: their length
      // differs from the join by at most their indels.
      const double indels = std::stod(row.at("r1_indels"));
      EXPECT_LE(std::fabs(double(written.r1[i].letters.size()) - double(whole.size())), indels);
      if (row.at("r1_subs") != "0" || indels != 0) continue;
      EXPECT_EQ(written.r1[i].letters,
                row.at("strand") == "+" ? whole : ReverseComplement(whole));
      ++checked;
    }
    // Two molecules make one read: n = 4000 / (1 + F) or so.
    EXPECT_NEAR(n, 4000 / 1.1, 60);
    EXPECT_NEAR(joined / n, 0.1, 4 * std::sqrt(0.1 * 0.9 / n));
    if (std::string(profile) == "hifi") {
      EXPECT_GT(checked, 100u);
    }
  }
}

// The same seed gives the same bytes at one thread and at two.
TEST(LongReads, SameSeedSameBytesAtEveryThreadCount) {
  for (const char *profile : {"hifi", "ont"}) {
    std::string files[2];
    for (int threads = 1; threads <= 2; ++threads) {
      const std::string dir = MakeTempDir();
      const auto run = RunMivra(
          LongRunArgs(profile, 500, {"--threads", std::to_string(threads), "--randseed", "9"}),
          dir);
      ASSERT_EQ(run.status, 0) << run.err;
      files[threads - 1] = ReadGzip(dir + "/" + kLongR1) + ReadFile(dir + "/reads.tsv");
    }
    EXPECT_EQ(files[0], files[1]) << profile;
  }
}

}  // namespace
