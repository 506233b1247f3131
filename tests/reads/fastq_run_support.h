// Runs of the real binary that write a sequencing run, and what they wrote,
// read back the plain way: the community's records, both FASTQ files and
// the read truth, matched by the truth key.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "fastq_test_files.h"
#include "support/community_check.h"
#include "support/test_files.h"
#include "truth/plain_truth.h"

namespace fastq_test {

constexpr const char *kR1Name = "fq/mivra_S1_L001_R1_001.fastq.gz";
constexpr const char *kR2Name = "fq/mivra_S1_L001_R2_001.fastq.gz";

// A short run on the 250-letter V4 amplicons: few chimeras, fast.
inline std::vector<std::string> RunArgs(unsigned depth,
                                        const std::vector<std::string> &more) {
  std::vector<std::string> args = {
      "--input", testing_support::DataPath("v4-200.fa"), "--output", "out.fa",
      "--accout", "acc.fa", "--log", "run.log", "--quiet", "--mivra_iters",
      "2", "--mivra_nperiter", "20", "--mivra_divlo", "80", "--mivra_divhi",
      "99", "--depth", std::to_string(depth), "--fastqout", "fq",
      "--readtruth", "reads.tsv"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A small community sequenced with MiSeq errors for the vsearch pipeline:
// chimeras below 97% identity to their top parent, 3% of 30,000 reads, so
// that enough of them stay distinct through denoising to be flagged.
inline testing_support::RunResult RunChimericV4(const std::string &dir) {
  return testing_support::RunMivra(
      {"--input", testing_support::DataPath("v4-200.fa"), "--output",
       "out.fa", "--quiet", "--mivra_iters", "3", "--mivra_nperiter", "30",
       "--mivra_divlo", "80", "--mivra_divhi", "97", "--depth", "30000",
       "--chimera_share", "0.03", "--randseed", "2", "--truthout",
       "truth.tsv", "--fastqout", "fq"},
      dir);
}

struct WrittenRun {
  std::map<std::string, std::string> record;  // truth key -> letters
  std::vector<FastqRecord> r1, r2;
  std::vector<plain_truth::Row> truth;  // the read truth, in read order
};

inline WrittenRun LoadRun(const std::string &dir, bool paired = true) {
  WrittenRun run;
  const auto out =
      testing_support::ParseFasta(testing_support::ReadFile(dir + "/out.fa"));
  for (size_t i = 0; i < out.size(); ++i)
    run.record["output:" + std::to_string(i)] = plain_truth::Upper(out[i].Seq);
  run.r1 = ParseFastq(ReadGzip(dir + "/" + kR1Name));
  if (paired) run.r2 = ParseFastq(ReadGzip(dir + "/" + kR2Name));
  run.truth = plain_truth::Parse(testing_support::ReadFile(dir + "/reads.tsv"));
  return run;
}

}  // namespace fastq_test
