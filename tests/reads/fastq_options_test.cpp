// The sequencing options as a user meets them: the same seed gives the same
// bytes at every thread count, the simulation's own files and log do not
// change with them, and bad values are refused before anything is written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fastq_run_support.h"

namespace {

using fastq_test::kR1Name;
using fastq_test::kR2Name;
using fastq_test::RunArgs;
using testing_support::FileExists;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;

// Each call gets a fresh directory, so runs never read one another's files. A nonzero status is
// only an EXPECT failure, so the directory is still returned and the byte comparisons still run.
std::string RunInTempDir(const std::vector<std::string> &args) {
  const std::string dir = testing_support::MakeTempDir();
  const RunResult run = RunMivra(args, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  return dir;
}

// Takes `args` by value, so the shared base list is copied and stays unchanged for every run built
// from it.
std::vector<std::string> With(std::vector<std::string> args,
                              const std::vector<std::string> &more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Several gzip blocks per file (8000 pairs are about 2.5 MB a mate), PCR
// errors on: threads only compress, so every byte is the same; so do the
// plain walks of the read model (MIVRA_REFERENCE=1).
TEST(FastqOptions, SameSeedSameBytesAtAnyThreadCount) {
  // Overwrite flag 1 replaces any value already in the environment; the variable stays set for all
  // five runs and is cleared only after the last one.
  setenv("MIVRA_THREADS_UNCAPPED", "1", 1);
  // RunArgs already passes `--readtruth reads.tsv`. The files checked below are `reads.tsv.gz`, so
  // the runs must write this later value.
  const std::vector<std::string> base = RunArgs(
      8000, {"--pcr_errors", "1e-4", "--readtruth", "reads.tsv.gz"});
  // Two runs at two threads check that a repeat gives the same bytes, and the `--randseed 1` run
  // must differ in every file. It is appended to arguments that set no seed, so its seed differs
  // from the other runs'.
  const std::string one = RunInTempDir(With(base, {"--threads", "1"}));
  const std::string two = RunInTempDir(With(base, {"--threads", "2"}));
  const std::string again = RunInTempDir(With(base, {"--threads", "2"}));
  const std::string seed = RunInTempDir(With(base, {"--randseed", "1"}));
  // Set only around the `plain` run and unset right after, so none of the other runs see it;
  // moving these lines changes which runs it affects.
  setenv("MIVRA_REFERENCE", "1", 1);
  const std::string plain = RunInTempDir(With(base, {"--threads", "1"}));
  unsetenv("MIVRA_REFERENCE");
  unsetenv("MIVRA_THREADS_UNCAPPED");
  for (const char *name : {kR1Name, kR2Name, "reads.tsv.gz"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFile(one + "/" + name);
    // The multiplier is a bool: each FASTQ file must exceed 1,000,000 bytes, so it spans several
    // gzip blocks. For `reads.tsv.gz` it is 0, so the truth file need only be non-empty.
    EXPECT_GT(bytes.size(), 1000000u * (std::string(name) != "reads.tsv.gz"));
    EXPECT_EQ(ReadFile(two + "/" + name), bytes);
    EXPECT_EQ(ReadFile(again + "/" + name), bytes);
    EXPECT_EQ(ReadFile(plain + "/" + name), bytes);
    EXPECT_NE(ReadFile(seed + "/" + name), bytes);
    // Only the single-thread files are tested with `gzip -t`; the other runs are byte-equal to
    // them, so they pass too.
    EXPECT_EQ(system(("gzip -t " + one + "/" + name).c_str()), 0);
  }
}

// --output, --accout, the reads per record (--derepout, --truthout) and the
// log after its command line are the same with and without every
// sequencing option.
TEST(FastqOptions, SimulationFilesAndLogUnchanged) {
  // The run without any sequencing option. Its `--depth 3000` with `--derepout` and `--truthout`
  // gives reads per record without `--fastqout`.
  const std::vector<std::string> plain = {
      "--input", testing_support::DataPath("v4-200.fa"), "--output", "out.fa",
      "--accout", "acc.fa", "--log", "run.log", "--quiet", "--mivra_iters",
      "2", "--mivra_nperiter", "20", "--mivra_divlo", "80", "--mivra_divhi",
      "99", "--depth", "3000", "--derepout", "derep.fa", "--truthout",
      "truth.tsv"};
  const std::string without = RunInTempDir(plain);
  // The same arguments plus every sequencing option, single-end included. `--sample_name x` is why
  // the file checked below starts with `x_`, not the default `mivra_`.
  const std::string with = RunInTempDir(With(
      plain, {"--fastqout", "fq", "--seq_profile", "miseq300", "--read_length",
              "300", "--readtruth", "reads.tsv", "--pcr_errors", "1e-4",
              "--pcr_cycles", "30", "--sample_name", "x", "--nopaired"}));
  for (const char *name : {"out.fa", "acc.fa", "derep.fa", "truth.tsv"})
    EXPECT_EQ(ReadFile(with + "/" + name), ReadFile(without + "/" + name))
        << name;
  // Drops the first line, the command line, which differs between the two runs. If the log has no
  // newline, `npos + 1` wraps to 0 and the whole log is kept. The rest goes through
  // LogWithoutTimes before comparing.
  auto body = [](const std::string &log) {
    return testing_support::LogWithoutTimes(log.substr(log.find('\n') + 1));
  };
  EXPECT_EQ(body(ReadFile(with + "/run.log")),
            body(ReadFile(without + "/run.log")));
  EXPECT_TRUE(FileExists(with + "/fq/x_S1_L001_R1_001.fastq.gz"));
}

// Each profile reads its instrument's cycles unless --read_length says
// otherwise; a run warns when most records are longer than a pair spans
// with the 12 letters of overlap a pipeline needs to merge it.
struct LengthCase {
  // Used as the test name, so each must be unique and hold only letters, digits and underscores.
  const char *name;
  const char *input;
  std::vector<std::string> args;
  // The length every R1 record of the run must have.
  size_t read_length;
  const char *warning;  // "" when the run must not warn
};

class FastqReadLength : public ::testing::TestWithParam<LengthCase> {};

// Only R1 is read back. Depth 40 gives exactly 40 records, and `kR1Name`'s `fq/` prefix matches
// `--fastqout fq`.
TEST_P(FastqReadLength, ProfileLengthAndSpanWarning) {
  const LengthCase &c = GetParam();
  std::vector<std::string> args = {
      "--input", testing_support::DataPath(c.input), "--output", "out.fa",
      "--quiet", "--mivra_iters", "1", "--mivra_nperiter", "10", "--depth",
      "40", "--fastqout", "fq"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const std::string dir = testing_support::MakeTempDir();
  const RunResult run = RunMivra(args, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<fastq_test::FastqRecord> reads =
      fastq_test::ParseFastq(fastq_test::ReadGzip(dir + "/" + kR1Name));
  ASSERT_EQ(reads.size(), 40u);
  for (const fastq_test::FastqRecord &read : reads)
    ASSERT_EQ(read.letters.size(), c.read_length) << read.id;
  // Tests for an empty string: no case-specific warning is expected, and then the run must print
  // no "WARNING" at all.
  if (*c.warning == 0)
    EXPECT_EQ(run.err.find("WARNING"), std::string::npos) << run.err;
  else
    EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
}

// The warned span is two reads less the 12 letters of overlap: 2 x 120 - 12 = 228, 2 x 250 - 12 =
// 488, 2 x 300 - 12 = 588. The whole-gene records warn unless `--nopaired` reads them once.
const LengthCase kLengthCases[] = {
    {"Miseq250", "v4-200.fa", {}, 250, ""},
    {"Miseq300", "v4-200.fa", {"--seq_profile", "miseq300"}, 300, ""},
    {"Novaseq150", "v4-200.fa", {"--seq_profile", "novaseq150"}, 150, ""},
    {"ErrorFree", "v4-200.fa", {"--seq_profile", "none"}, 250, ""},
    {"GivenLengthWins", "v4-200.fa",
     {"--seq_profile", "miseq300", "--read_length", "120"}, 120,
     " records read are longer than 228 letters, what 2 x 120 cycles span"},
    {"WholeGenes", "species-12.fa", {}, 250,
     " records read are longer than 488 letters, what 2 x 250 cycles span"},
    {"WholeGenesReadOnce", "species-12.fa", {"--nopaired"}, 250, ""},
    {"WholeGenesMiseq300", "species-12.fa", {"--seq_profile", "miseq300"}, 300,
     " records read are longer than 588 letters, what 2 x 300 cycles span"},
};

// Names each instantiation after its case, so a failure names the profile and options at fault.
INSTANTIATE_TEST_SUITE_P(
    Profiles, FastqReadLength, ::testing::ValuesIn(kLengthCases),
    [](const ::testing::TestParamInfo<LengthCase> &info) {
      return std::string(info.param.name);
    });

struct BadCase {
  const char *name;
  // Appended after the base arguments.
  std::vector<std::string> args;  // replacing or added to the run's own
  // Must appear as a whole line right after the "---Fatal error---" line.
  const char *message;
};

class FastqRefusal : public ::testing::TestWithParam<BadCase> {};

// One line naming the option, status 1, and no file or folder made.
TEST_P(FastqRefusal, StopsBeforeAnythingIsWritten) {
  const BadCase &c = GetParam();
  const std::string dir = testing_support::MakeTempDir();
  // A plain file that the FastqoutIsAFile and FastqoutBelowAFile cases collide with; it exists
  // before the run, so it is not among the names checked below.
  testing_support::WriteFile(dir + "/afile", "x");
  std::vector<std::string> args = {
      "--input", testing_support::DataPath("v4-200.fa"), "--output", "out.fa",
      "--quiet"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const RunResult run = RunMivra(args, dir);
  // Refusal is status 1, as distinct from a crash or success.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(std::string("---Fatal error---\n") + c.message + "\n"),
            std::string::npos)
      << run.err;
  // Each output name any case could make is absent, folders included, so the refusal came before
  // any output was opened.
  for (const char *name : {"out.fa", "fq", "reads.tsv", "derep.fa", "deep"})
    EXPECT_FALSE(FileExists(dir + "/" + name)) << name;
}

// Most cases pass `--depth 9` because `--fastqout` needs it; FastqoutWithoutDepth omits it to hit
// exactly that check. The rate options accept values from 0 up to but not including 1, so 1 is
// refused.
const BadCase kBadCases[] = {
    {"ReadLengthZero",
     {"--depth", "9", "--fastqout", "fq", "--read_length", "0"},
     "--read_length must be at least 1"},
    {"UnknownProfile",
     {"--depth", "9", "--fastqout", "fq", "--seq_profile", "hiseq"},
     "--seq_profile hiseq is not a profile: use miseq250, miseq300, "
     "novaseq150 or none"},
    {"FastqoutIsAFile",
     {"--depth", "9", "--fastqout", "afile"},
     "--fastqout names a file, not a folder: afile"},
    {"FastqoutBelowAFile",
     {"--depth", "9", "--fastqout", "afile/fq"},
     "--fastqout: cannot make the folder afile/fq: afile is not a folder"},
    {"FastqoutWithoutDepth",
     {"--fastqout", "fq"},
     "--fastqout needs --depth"},
    {"ProfileWithoutFastqout",
     {"--depth", "9", "--derepout", "derep.fa", "--seq_profile", "miseq300"},
     "--seq_profile needs --fastqout"},
    {"ReadTruthWithoutFastqout",
     {"--depth", "9", "--derepout", "derep.fa", "--readtruth", "reads.tsv"},
     "--readtruth needs --fastqout"},
    {"SingleEndWithoutFastqout",
     {"--depth", "9", "--derepout", "derep.fa", "--nopaired"},
     "--paired needs --fastqout"},
    {"SampleNameWithUnderscore",
     {"--depth", "9", "--fastqout", "fq", "--sample_name", "a_b"},
     "--sample_name 'a_b' may hold only letters, digits, '-' and '.'"},
    {"PcrRateOne",
     {"--depth", "9", "--fastqout", "fq", "--pcr_errors", "1"},
     "--pcr_errors must be at least 0 and below 1, not 1"},
    {"ReadTruthOverOutput",
     {"--depth", "9", "--fastqout", "fq", "--readtruth", "out.fa"},
     "--output and --readtruth name the same file (out.fa)"},
    {"ReadTruthOverR2",
     {"--depth", "9", "--fastqout", "fq", "--readtruth",
      "fq/mivra_S1_L001_R2_001.fastq.gz"},
     "--readtruth names the R2 file of --fastqout "
     "(fq/mivra_S1_L001_R2_001.fastq.gz)"},
    // Long reads are single-end reads of whole molecules.
    {"LongReadsPaired",
     {"--depth", "9", "--fastqout", "fq", "--seq_profile", "hifi", "--paired"},
     "--[no]paired cannot go with --seq_profile hifi: long reads are "
     "single-end reads of whole molecules"},
    {"LongReadsReadLength",
     {"--depth", "9", "--fastqout", "fq", "--seq_profile", "ont", "--read_length", "300"},
     "--read_length cannot go with --seq_profile ont: long reads are "
     "single-end reads of whole molecules"},
    {"LongReadsNominalErrors",
     {"--depth", "9", "--fastqout", "fq", "--seq_profile", "hifi", "--nominal_errors"},
     "--nominal_errors cannot go with --seq_profile hifi: long reads are "
     "single-end reads of whole molecules"},
    {"ConcatemersOfShortReads",
     {"--depth", "9", "--fastqout", "fq", "--concatemers", "0.1"},
     "--concatemers needs --seq_profile hifi or ont"},
    {"ConcatemersAllReads",
     {"--depth", "9", "--fastqout", "fq", "--seq_profile", "ont", "--concatemers", "1"},
     "--concatemers must be at least 0 and below 1, not 1"},
    // Not even root can make a folder there.
    {"FastqoutUnmakeable",
     {"--depth", "9", "--fastqout", "/proc/mivra-fq/deep"},
     "--fastqout: cannot make the folder /proc/mivra-fq/deep: No such file or "
     "directory"},
};

// Case names become test names here as well, so a refusal failure names the bad option.
INSTANTIATE_TEST_SUITE_P(
    BadValues, FastqRefusal, ::testing::ValuesIn(kBadCases),
    [](const ::testing::TestParamInfo<BadCase> &info) {
      return std::string(info.param.name);
    });

}  // namespace
