// What --prepare mends or refuses in references as users bring them:
// clustered names carrying ;size=, RNA letters, records with no letters and
// protein files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.h"

namespace {

using testing_support::FileExists;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::WriteFile;

const std::string kA = "ACGTTGCAAGGCTTACCGATGGCATCGATCGGA";
const std::string kB = "TTGACCGGTAACGTAGCTAGCTTAGCCATGCAA";

std::string Rna(std::string dna) {
  for (char &c : dna)
    if (c == 'T') c = 'U';
  return dna;
}

struct FixCase {
  const char *name;
  std::string references;
  std::vector<std::string> options;
  int status;
  std::string species;  // the --output file, when status is 0
  std::string message;  // a line of standard error
};

class PrepareFixes : public testing::TestWithParam<FixCase> {};

TEST_P(PrepareFixes, MendsOrRefusesAsStated) {
  const FixCase &c = GetParam();
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/refs.fa", c.references);
  std::vector<std::string> args = {"--prepare", dir + "/refs.fa", "--output",
                                   dir + "/sp.fa", "--mapout", dir + "/map.tsv"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const auto run = RunMivra(args);
  ASSERT_EQ(run.status, c.status) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  if (c.status == 0) {
    EXPECT_EQ(ReadFile(dir + "/sp.fa"), c.species);
  } else {
    EXPECT_FALSE(FileExists(dir + "/sp.fa"));
    EXPECT_FALSE(FileExists(dir + "/sp.fa.tmp"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    References, PrepareFixes,
    testing::Values(
        // The only ;size= of a dereplicated record is the one the run drew;
        // the map keeps the original label.
        FixCase{"ClusteredNames",
                ">Otu2;size=970;\n" + kA + "\n>Otu7;size=3\n" + kB + "\n",
                {}, 0,
                ">sp0/ab=1000/name=Otu2\n" + kA + "\n>sp1/ab=1000/name=Otu7\n" +
                    kB + "\n",
                "2 reference names in"},
        // U is written as T, so that the RNA and DNA forms of one sequence
        // are one species.
        FixCase{"RnaLetters",
                ">rna\n" + Rna(kA) + "\n>dna\n" + kA + "\n>b\n" + kB + "\n",
                {}, 0,
                ">sp0/ab=1000/name=rna\n" + kA + "\n>sp1/ab=1000/name=b\n" +
                    kB + "\n",
                "letters U in"},
        FixCase{"EmptyRecordAtMinlenZero",
                ">empty\n\n>a\n" + kA + "\n", {"--minlen", "0"}, 0,
                ">sp0/ab=1000/name=a\n" + kA + "\n",
                "1 records of"},
        FixCase{"ProteinLetters", ">p1\n" + kA + "\n>prot\nMKTAYIAKQRQISFVK\n",
                {}, 1, "",
                "Record >prot of"}),
    [](const testing::TestParamInfo<FixCase> &info) {
      return std::string(info.param.name);
    });

}  // namespace
