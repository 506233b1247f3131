// --samples options refused through the binary: one line naming the
// option, status 1, and no file written.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

using testing_support::DataPath;
using testing_support::FileExists;
using testing_support::MakeTempDir;
using testing_support::RunMivra;
using testing_support::WriteFile;

using Words = std::vector<std::string>;

// One refused command line: the options added to a valid base run, and a piece of text that must
// appear in the error output.
struct RefusalCase {
  // Becomes the test's name through the naming lambda at the end of the file, so each case needs
  // its own name made only of letters, digits or underscores.
  const char *name;
  // A word starting with "@" stands for a file in the test's temporary folder; for example
  // "@c.tsv" becomes that folder plus "/c.tsv".
  Words args;
  const char *message;
};

// gtest calls this to show a parameter in failure messages, so a failing case is printed by its
// name rather than as raw bytes.
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class SamplesRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Each case runs the binary once and checks three things: exit status 1, the expected message in
// stderr, and that none of the named output files was created.
TEST_P(SamplesRefusal, StopsBeforeAnyFileExists) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/depths.tsv", "S1\t100\nS2\tmany\n");
  // A valid input and output, so any refusal comes from the case's own options.
  Words args = {"--input", DataPath("species-12.fa"), "--output", dir + "/out.fa"};
  for (const std::string &word : GetParam().args)
    args.push_back(word.rfind("@", 0) == 0 ? dir + "/" + word.substr(1) : word);
  const auto result = RunMivra(args);
  EXPECT_EQ(result.status, 1);
  // The message is checked as a substring, so other text around it in stderr does not matter.
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
  // Only these three files are checked: the --output, and c.tsv and d.fa, which some cases pass as
  // --countout, --truthout or --derepout.
  for (const char *file : {"out.fa", "c.tsv", "d.fa"}) EXPECT_FALSE(FileExists(dir + "/" + file));
}

// The lambda names each instance after its case name, so two cases with the same name would clash.
INSTANTIATE_TEST_SUITE_P(
    Options, SamplesRefusal,
    ::testing::Values(
        RefusalCase{"NoSamples", {"--samples", "0"}, "--samples must be at least 1"},
        RefusalCase{"NamesWithoutSamples", {"--sample_names", "a"}, "--sample_names needs --samples"},
        RefusalCase{"CountsWithoutSamples", {"--depth", "9", "--countout", "@c.tsv"},
                    "--countout needs --samples"},
        RefusalCase{"TooFewNames", {"--samples", "3", "--sample_names", "a,b"},
                    "--sample_names gives 2 names for --samples 3"},
        RefusalCase{"DotInName", {"--samples", "2", "--sample_names", "a,b.c"},
                    "'b.c' is not a sample name"},
        RefusalCase{"NameTwice", {"--samples", "2", "--sample_names", "a,a"},
                    "--sample_names: a is given twice"},
        RefusalCase{"SharedAbove100", {"--samples", "2", "--shared_pct", "101"},
                    "--shared_pct must be at most 100, not 101"},
        RefusalCase{"PermutedAbove100", {"--samples", "2", "--permuted_pct", "200"},
                    "--permuted_pct must be at most 100, not 200"},
        RefusalCase{"DepthAndTable",
                    {"--samples", "2", "--depth", "5", "--sample_depths", "@depths.tsv",
                     "--derepout", "@d.fa"},
                    "--depth and --sample_depths cannot be combined"},
        RefusalCase{"CountsWithoutReads", {"--samples", "2", "--countout", "@c.tsv"},
                    "--countout needs --depth or --sample_depths"},
        RefusalCase{"BadDepthLine",
                    {"--samples", "2", "--sample_depths", "@depths.tsv", "--derepout", "@d.fa"},
                    "depths.tsv, line 2: 'many' is not a whole number of reads"},
        RefusalCase{"ExpectedAbundances", {"--samples", "2", "--mivra_expab", "1000"},
                    "--mivra_expab cannot go with --samples"},
        RefusalCase{"NoSpeciesLeft", {"--samples", "20", "--shared_pct", "0"},
                    "Sample S13 holds no species"},
        // With --fastqout one rule for both: a name of each rule is refused
        // with the same words.
        RefusalCase{"FastqNameWithUnderscore",
                    {"--samples", "2", "--sample_names", "a_b,c", "--depth", "9",
                     "--fastqout", "@fq"},
                    "--sample_names: 'a_b' is not a sample name with --fastqout (1 to 64 "
                    "letters, digits or '-')"},
        RefusalCase{"FastqNameWithDot",
                    {"--samples", "2", "--sample_names", "a.b,c", "--depth", "9",
                     "--fastqout", "@fq"},
                    "--sample_names: 'a.b' is not a sample name with --fastqout (1 to 64 "
                    "letters, digits or '-')"},
        RefusalCase{"FastqOneSampleName",
                    {"--samples", "2", "--depth", "9", "--fastqout", "@fq", "--sample_name", "x"},
                    "--sample_name cannot go with --samples"},
        RefusalCase{"ReadTruthWithoutFastq",
                    {"--samples", "2", "--depth", "9", "--truthout", "@c.tsv", "--readtruth",
                     "@r.tsv"},
                    "--readtruth needs --fastqout"},
        RefusalCase{"FastqWithoutReads", {"--samples", "2", "--fastqout", "@fq"},
                    "--fastqout needs --depth or --sample_depths"}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

}  // namespace
