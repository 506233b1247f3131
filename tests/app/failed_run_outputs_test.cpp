// A run refuses an output it could not create before it spends any time,
// and a run that fails leaves neither its outputs nor their staging files.
#include <gtest/gtest.h>
#include <dirent.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

using testing_support::DataPath;
using testing_support::MakeTempDir;
using testing_support::RunMivra;

std::set<std::string> FilesIn(const std::string &dir) {
  std::set<std::string> names;
  DIR *d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent *e = readdir(d))
    if (e->d_name[0] != '.') names.insert(e->d_name);
  closedir(d);
  return names;
}

struct FailedRunCase {
  const char *name;
  std::vector<std::string> args;  // "@" stands for the case's folder
  const char *message;            // "@" again stands for the folder
  // Files in the folder before the run (and so after it), "@" again.
  std::vector<std::string> before = {};
  std::set<std::string> left = {};
};

class FailedRun : public testing::TestWithParam<FailedRunCase> {};

TEST_P(FailedRun, LeavesNoFileBehind) {
  const std::string dir = MakeTempDir();
  auto expand = [&](std::string word) {
    for (size_t at = word.find('@'); at != std::string::npos;
         at = word.find('@', at + dir.size()))
      word.replace(at, 1, dir);
    return word;
  };
  for (const std::string &file : GetParam().before) {
    const std::string path = expand(file);
    std::filesystem::create_directories(
        std::filesystem::path(path).parent_path());
    testing_support::WriteFile(path, "");
  }
  std::vector<std::string> args;
  for (const std::string &word : GetParam().args) args.push_back(expand(word));
  const auto result = RunMivra(args);
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find(expand(GetParam().message)), std::string::npos)
      << result.err;
  EXPECT_EQ(FilesIn(dir), GetParam().left) << result.err;
}

const std::string kSpecies = DataPath("species-12.fa");

std::vector<std::string> Simulation(std::vector<std::string> more) {
  std::vector<std::string> args = {"--input", kSpecies, "--output",
                                   "@/c.fa", "--mivra_iters", "2",
                                   "--mivra_nperiter", "8", "--quiet"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FailedRun,
    testing::Values(
        // Missing folders are found before the simulation starts.
        FailedRunCase{"TruthFolderMissing",
                      Simulation({"--truthout", "@/nodir/t.tsv"}),
                      "Cannot create @/nodir/t.tsv: No such file or directory"},
        FailedRunCase{"DerepFolderMissing",
                      Simulation({"--depth", "50", "--derepout",
                                  "@/nodir/d.fa"}),
                      "Cannot create @/nodir/d.fa: No such file or directory"},
        FailedRunCase{"ReportFolderMissing",
                      Simulation({"--depth", "50", "--derepout", "@/d.fa",
                                  "--truthout", "@/t.tsv", "--report",
                                  "@/nodir/r.html"}),
                      "Cannot create @/nodir/r.html: No such file or "
                      "directory"},
        FailedRunCase{"TruthIsAFolder", Simulation({"--truthout", "@"}),
                      "Cannot create @: Is a directory"},
        // The report fails at the very end: the community, the truth and
        // the reads, already written, are not left behind.
        FailedRunCase{"ReportWriteFails",
                      Simulation({"--depth", "50", "--derepout", "@/d.fa",
                                  "--truthout", "@/t.tsv", "--report",
                                  "/dev/full"}),
                      "Cannot write /dev/full"},
        // Named as the other outputs are, never by a staging name.
        FailedRunCase{"ReadTruthFolderMissing",
                      Simulation({"--depth", "50", "--fastqout", "@/fq",
                                  "--readtruth", "@/nodir/rt.tsv"}),
                      "Cannot create @/nodir/rt.tsv: No such file or "
                      "directory"},
        FailedRunCase{"SamplesReadTruthFolderMissing",
                      Simulation({"--samples", "2", "--depth", "50",
                                  "--fastqout", "@/fq", "--readtruth",
                                  "@/nodir/rt.tsv"}),
                      "Cannot create @/nodir/rt.tsv: No such file or "
                      "directory"},
        // Another run's samples in the FASTQ folder would be pooled with
        // this run's; this run's own names (a rerun) are not in the way.
        FailedRunCase{"FastqFolderHoldsOtherSamples",
                      Simulation({"--depth", "50", "--fastqout", "@/fq"}),
                      "--fastqout @/fq holds FASTQ files this run would not "
                      "write (gut_S1_L001_R1_001.fastq.gz, "
                      "soil_S2_L001_R2_001.fastq): ",
                      {"@/fq/gut_S1_L001_R1_001.fastq.gz",
                       "@/fq/soil_S2_L001_R2_001.fastq",
                       "@/fq/mivra_S1_L001_R1_001.fastq.gz", "@/fq/notes.txt"},
                      {"fq"}},
        FailedRunCase{"PrepareMapFolderMissing",
                      {"--prepare", kSpecies, "--output", "@/p.fa",
                       "--mapout", "@/nodir/m.tsv"},
                      "Cannot create @/nodir/m.tsv: No such file or "
                      "directory"},
        // The map fails after the species file was staged.
        FailedRunCase{"PrepareMapWriteFails",
                      {"--prepare", kSpecies, "--output", "@/p.fa",
                       "--mapout", "/dev/full"},
                      "/dev/full"}),
    [](const testing::TestParamInfo<FailedRunCase> &info) {
      return std::string(info.param.name);
    });

}  // namespace
