// The vsearch read pipeline of the workflow (workflow/scripts/
// vsearch_pipeline.sh: merge, --fastq_maxee 1, dereplicate, --cluster_unoise,
// --uchime3_denovo) on a small community sequenced with MiSeq errors, its
// calls scored by --score --score_denoised, against a count made here from
// the truth: every denoised sequence matched to the records read by a plain
// edit distance of the test's own, every record's verdict from its nearest
// sequence, the records no sequence reached lost. Once on the pipeline's
// own sequences, once with some of them edited (inexact and spurious ones),
// since a denoiser at these depths gives back records exactly. Then the
// same calls against the truth of another run, which is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "reads/fastq_run_support.h"
#include "support/community_check.h"
#include "support/test_files.h"
#include "truth/plain_truth.h"
#include "truth/truth_test_support.h"

namespace {

using testing_support::FastaRecord;
using testing_support::ParseFasta;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;

constexpr unsigned kMaxDiffs = 3;  // --score_maxdiffs' default

using testing_support::HaveVsearch;

unsigned Distance(const std::string &a, const std::string &b) {
  std::vector<std::vector<unsigned>> d(a.size() + 1,
                                       std::vector<unsigned>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = unsigned(i);
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = unsigned(j);
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j)
      d[i][j] = std::min({d[i - 1][j - 1] + (a[i - 1] != b[j - 1]),
                          d[i - 1][j] + 1, d[i][j - 1] + 1});
  return d[a.size()][b.size()];
}

std::string LabelKey(const std::string &label) {
  return label.substr(0, std::min(label.find(";size="), label.find(' ')));
}

int Strength(char verdict) { return verdict == 'Y' ? 2 : verdict == 'N' ? 1 : 0; }

// The "all" line of the score table as the test counts it.
std::string ExpectedAllLine(const std::vector<plain_truth::Row> &truth,
                            const std::vector<FastaRecord> &denoised,
                            const std::map<std::string, char> &verdicts) {
  std::vector<const plain_truth::Row *> read;
  for (const plain_truth::Row &row : truth)
    if (row.at("file") == "output" && row.at("derep") == row.at("label"))
      read.push_back(&row);
  // For each record read: its speaking sequence's distance and verdict.
  std::vector<int> best_diffs(read.size(), -1);
  std::vector<char> verdict(read.size(), 0);
  unsigned inexact = 0, spurious_flagged = 0, spurious_kept = 0;
  for (const FastaRecord &d : denoised) {
    const std::string letters = plain_truth::Upper(d.Seq);
    int best = -1;
    unsigned diffs = kMaxDiffs + 1;
    for (size_t r = 0; r < read.size(); ++r) {
      const unsigned dr = Distance(letters, read[r]->at("sequence"));
      const bool more_reads =
          best >= 0 && std::stoul(read[r]->at("reads")) >
                           std::stoul(read[size_t(best)]->at("reads"));
      if (dr < diffs || (dr == diffs && dr <= kMaxDiffs && more_reads)) {
        best = int(r);
        diffs = dr;
      }
    }
    const char v = verdicts.at(LabelKey(d.Label));
    if (diffs > kMaxDiffs) {
      if (v == 'Y') ++spurious_flagged;
      if (v == 'N') ++spurious_kept;
      continue;
    }
    inexact += diffs > 0;
    const size_t r = size_t(best);
    if (best_diffs[r] < 0 || int(diffs) < best_diffs[r] ||
        (int(diffs) == best_diffs[r] && Strength(v) > Strength(verdict[r]))) {
      best_diffs[r] = int(diffs);
      verdict[r] = v;
    }
  }
  truth_test::Counts c;
  unsigned lost_chimeras = 0, lost_species = 0, unsure_chimeras = 0;
  for (size_t r = 0; r < read.size(); ++r) {
    const bool chimera = read[r]->at("kind") == "chimera";
    if (best_diffs[r] < 0) {
      ++(chimera ? lost_chimeras : lost_species);
      continue;
    }
    if (verdict[r] == 'Y') ++(chimera ? c.tp : c.fp);
    if (verdict[r] == 'N') ++(chimera ? c.fn : c.tn);
    if (verdict[r] == '?') ++c.unsure, unsure_chimeras += chimera;
  }
  std::string line = truth_test::ScoreLine("all", "all", c);
  line.pop_back();
  const unsigned removed = c.tp + lost_chimeras;
  return line + "\t" + std::to_string(inexact) + "\t" +
         std::to_string(spurious_flagged) + "\t" +
         std::to_string(spurious_kept) + "\t" + std::to_string(lost_chimeras) +
         "\t" + std::to_string(lost_species) + "\t" +
         truth_test::Ratio(removed, c.tp + c.fn + unsure_chimeras + lost_chimeras) +
         "\t" +
         truth_test::Ratio(removed, c.tp + c.fp + lost_chimeras + lost_species) +
         "\n";
}

std::string AllLineOf(const std::string &table) {
  const size_t all = table.find("\nall\tall\t");
  if (all == std::string::npos) return "";
  return table.substr(all + 1, table.find('\n', all + 1) - all);
}

// Every fifth sequence with one or two substitutions (an inexact match),
// and the seventh with seven (spurious); labels kept, so the calls still
// name them.
std::string Edited(const std::vector<FastaRecord> &denoised) {
  std::string text;
  for (size_t i = 0; i < denoised.size(); ++i) {
    std::string letters = denoised[i].Seq;
    const unsigned edits = i == 7 ? 7 : i % 5 == 0 ? 1 + unsigned(i % 2) : 0;
    for (unsigned e = 0; e < edits; ++e) {
      char &c = letters[(e * 37 + 11) % letters.size()];
      c = c == 'A' ? 'C' : 'A';
    }
    text += ">" + denoised[i].Label + "\n" + letters + "\n";
  }
  return text;
}

// The small chimeric V4 run and the workflow's vsearch pipeline on its
// reads, made once for the tests below; "" when vsearch is missing, else
// the folder, or the failure's text in `failure`.
const std::string &PipelineDir(std::string &failure) {
  static std::string dir, why;
  static bool made = false;
  if (!made && HaveVsearch()) {
    made = true;
    const std::string folder = testing_support::MakeTempDir();
    const RunResult run = fastq_test::RunChimericV4(folder);
    const std::string script =
        std::string(MIVRA_SOURCE_DIR) + "/workflow/scripts/vsearch_pipeline.sh";
    if (run.status != 0)
      why = run.err;
    else if (system(("cd '" + folder + "' && bash '" + script +
                     "' fq/mivra_S1_L001_R1_001.fastq.gz "
                     "fq/mivra_S1_L001_R2_001.fastq.gz vs 1 >vs.log 2>&1")
                        .c_str()) != 0)
      why = ReadFile(folder + "/vs.log");
    else
      dir = folder;
  }
  failure = why;
  return dir;
}

TEST(DenoisedScore, VsearchPipelineScoredAgainstACountOfItsOwn) {
  if (!HaveVsearch()) GTEST_SKIP() << "vsearch is not installed";
  std::string failure;
  const std::string &dir = PipelineDir(failure);
  ASSERT_FALSE(dir.empty()) << failure;

  std::map<std::string, char> verdicts;
  for (const std::string &line :
       plain_truth::SplitOn(ReadFile(dir + "/vs/calls.tsv"), '\n')) {
    if (line.empty()) continue;
    const std::vector<std::string> cells = plain_truth::SplitOn(line, '\t');
    verdicts[LabelKey(cells.at(1))] = cells.back().at(0);
  }
  const std::vector<plain_truth::Row> truth =
      plain_truth::Parse(ReadFile(dir + "/truth.tsv"));
  const std::vector<FastaRecord> denoised =
      ParseFasta(ReadFile(dir + "/vs/denoised.fa"));
  ASSERT_GT(denoised.size(), 20u);
  testing_support::WriteFile(dir + "/edited.fa", Edited(denoised));

  for (const char *input : {"vs/denoised.fa", "edited.fa"}) {
    SCOPED_TRACE(input);
    const RunResult run =
        RunMivra({"--score", "vs/calls.tsv", "--score_denoised", input,
                  "--truth", "truth.tsv", "--scoreout", "score.tsv"},
                 dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string expected =
        ExpectedAllLine(truth, ParseFasta(ReadFile(dir + "/" + input)), verdicts);
    EXPECT_EQ(AllLineOf(ReadFile(dir + "/score.tsv")), expected);
    printf("%s: %s", input, expected.c_str());
    fflush(stdout);  // before the next run forks
  }
}

// The same calls scored against the truth of another run, of other
// references (full-length 16S) and another seed: none of the pipeline's
// sequences matches a record read there, so the score is refused, saying
// how many matched nothing, and writes no table; allowed, it is scored.
TEST(DenoisedScore, AnotherRunsTruthIsRefused) {
  if (!HaveVsearch()) GTEST_SKIP() << "vsearch is not installed";
  std::string failure;
  const std::string &dir = PipelineDir(failure);
  ASSERT_FALSE(dir.empty()) << failure;
  RunResult run = RunMivra(
      {"--input", testing_support::DataPath("species-12.fa"), "--output",
       "other.fa", "--quiet", "--mivra_iters", "1", "--randseed", "5",
       "--depth", "2000", "--truthout", "other.tsv"},
      dir);
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> distinct;
  for (const FastaRecord &d : ParseFasta(ReadFile(dir + "/vs/denoised.fa")))
    distinct.insert(plain_truth::Upper(d.Seq));
  const std::vector<std::string> args = {
      "--score", "vs/calls.tsv", "--score_denoised", "vs/denoised.fa",
      "--truth", "other.tsv", "--scoreout", "other-score.tsv"};
  run = RunMivra(args, dir);
  EXPECT_EQ(run.status, 1);
  const std::string n = std::to_string(distinct.size());
  const std::string message =
      "---Fatal error---\n" + n + " of the " + n +
      " sequences of vs/denoised.fa match no record read in other.tsv (none "
      "within 3 differences): most likely the truth of another run; "
      "--score_spurious_ok scores them anyway\n";
  ASSERT_GE(run.err.size(), message.size()) << run.err;
  EXPECT_EQ(run.err.substr(run.err.size() - message.size()), message);
  EXPECT_FALSE(testing_support::FileExists(dir + "/other-score.tsv"));

  std::vector<std::string> allowed = args;
  allowed.push_back("--score_spurious_ok");
  run = RunMivra(allowed, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("(0 exact, 0 inexact within 3 differences, " + n +
                         " spurious)"),
            std::string::npos)
      << run.out;
}

// The sequences' sizes, summed over records with the same letters.
std::map<std::string, double> SizesByLetters(const std::vector<FastaRecord> &records) {
  std::map<std::string, double> sizes;
  for (const FastaRecord &record : records) {
    const size_t at = record.Label.find(";size=");
    sizes[plain_truth::Upper(record.Seq)] += std::stod(record.Label.substr(at + 6));
  }
  return sizes;
}

// Whether two sequences more than twice as abundant rebuild `letters`:
// the longest prefix one shares and the longest suffix another shares
// cover it.
bool ExactModel(const std::string &letters, const std::map<std::string, double> &sizes) {
  size_t prefix = 0, suffix = 0;
  for (const auto &[parent, size] : sizes) {
    if (!(size > 2 * sizes.at(letters))) continue;
    size_t p = 0, q = 0;
    while (p < letters.size() && p < parent.size() && letters[p] == parent[p]) ++p;
    while (q < letters.size() && q < parent.size() &&
           letters[letters.size() - 1 - q] == parent[parent.size() - 1 - q])
      ++q;
    prefix = std::max(prefix, p);
    suffix = std::max(suffix, q);
  }
  return prefix + suffix >= letters.size();
}

// --model_fold on the pipeline's sequences: three lines after the others,
// which add up to the line "all" (spurious sequences stand for no record),
// the exact one holding the records whose sequence the pipeline's more
// abundant sequences rebuild, as counted here from the sizes of its FASTA;
// a FASTA without sizes is refused.
TEST(DenoisedScore, ByTheModelOfTheSequencesTheDetectorRead) {
  if (!HaveVsearch()) GTEST_SKIP() << "vsearch is not installed";
  std::string failure;
  const std::string &dir = PipelineDir(failure);
  ASSERT_FALSE(dir.empty()) << failure;
  const std::vector<FastaRecord> denoised =
      ParseFasta(ReadFile(dir + "/vs/denoised.fa"));
  testing_support::WriteFile(dir + "/edited.fa", Edited(denoised));
  std::set<std::string> read;
  for (const plain_truth::Row &row : plain_truth::Parse(ReadFile(dir + "/truth.tsv")))
    if (row.at("derep") != "NA") read.insert(row.at("sequence"));
  for (const char *input : {"vs/denoised.fa", "edited.fa"}) {
    SCOPED_TRACE(input);
    const std::vector<std::string> score = {"--score", "vs/calls.tsv",
                                            "--score_denoised", input, "--truth",
                                            "truth.tsv", "--scoreout"};
    std::vector<std::string> plain = score, split = score;
    plain.push_back("plain.tsv");
    split.insert(split.end(), {"split.tsv", "--model_fold", "2"});
    ASSERT_EQ(RunMivra(plain, dir).status, 0);
    const RunResult run = RunMivra(split, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string before = ReadFile(dir + "/plain.tsv");
    const std::string after = ReadFile(dir + "/split.tsv");
    ASSERT_EQ(after.compare(0, before.size(), before), 0);
    const std::vector<std::string> lines =
        plain_truth::SplitOn(after.substr(before.size()), '\n');
    ASSERT_GE(lines.size(), 3u);
    std::vector<unsigned long> sum(17, 0);
    const char *kinds[] = {"exact", "one_off", "none"};
    unsigned long exact_records = 0;
    for (size_t k = 0; k < 3; ++k) {
      const std::vector<std::string> cells = plain_truth::SplitOn(lines[k], '\t');
      ASSERT_EQ(cells.size(), 17u);
      EXPECT_EQ(cells[0] + " " + cells[1], std::string("model ") + kinds[k]);
      for (size_t c : {2, 3, 4, 5, 6, 10, 13, 14}) sum[c] += std::stoul(cells[c]);
      if (k == 0)
        for (size_t c = 2; c <= 6; ++c) exact_records += std::stoul(cells[c]);
    }
    const std::vector<std::string> all =
        plain_truth::SplitOn(AllLineOf(before).substr(0, AllLineOf(before).size() - 1), '\t');
    for (size_t c : {2, 3, 4, 5, 6, 10, 13, 14}) EXPECT_EQ(sum[c], std::stoul(all[c])) << c;
    const std::map<std::string, double> sizes =
        SizesByLetters(ParseFasta(ReadFile(dir + "/" + input)));
    unsigned long exact_read = 0;
    for (const auto &[letters, size] : sizes)
      exact_read += read.count(letters) && ExactModel(letters, sizes);
    // The edited sequences stand for records inexactly: counted on the
    // pipeline's own only, where each record has its own sequence.
    if (std::string(input) == "vs/denoised.fa") {
      EXPECT_EQ(exact_records, exact_read);
      EXPECT_GT(exact_read, 5u);
    }
    EXPECT_NE(run.out.find(" chimeras findable de novo at fold 2 ("), std::string::npos)
        << run.out;
    // The sweep's line at fold 2: the findable chimeras' tp and fn are
    // those of the exact and one_off lines.
    std::vector<std::string> sweep = score;
    sweep.insert(sweep.end(), {"s.tsv", "--model_sweep", "16,2", "--sweepout", "sweep.tsv"});
    ASSERT_EQ(RunMivra(sweep, dir).status, 0);
    const std::vector<std::string> rows =
        plain_truth::SplitOn(ReadFile(dir + "/sweep.tsv"), '\n');
    ASSERT_GE(rows.size(), 3u);
    const std::vector<std::string> at2 = plain_truth::SplitOn(rows[2], '\t');
    const std::vector<std::string> exact = plain_truth::SplitOn(lines[0], '\t'),
                                   one_off = plain_truth::SplitOn(lines[1], '\t');
    EXPECT_EQ(at2[0], "2");
    EXPECT_EQ(at2[4], std::to_string(std::stoul(exact[2]) + std::stoul(one_off[2])));
    EXPECT_EQ(at2[5], std::to_string(std::stoul(exact[4]) + std::stoul(one_off[4])));
    EXPECT_LE(std::stoul(plain_truth::SplitOn(rows[1], '\t')[2]), std::stoul(at2[2]));
  }
  std::string unsized;
  for (const FastaRecord &record : denoised)
    unsized += ">" + LabelKey(record.Label) + "\n" + record.Seq + "\n";
  testing_support::WriteFile(dir + "/unsized.fa", unsized);
  const RunResult run =
      RunMivra({"--score", "vs/calls.tsv", "--score_denoised", "unsized.fa",
                "--truth", "truth.tsv", "--model_fold", "2", "--scoreout", "u.tsv"},
               dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("record 1 of unsized.fa"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("has no ;size=N"), std::string::npos) << run.err;
  EXPECT_FALSE(testing_support::FileExists(dir + "/u.tsv"));
}

}  // namespace
