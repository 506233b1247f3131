// Every output named .gz is gzip data holding exactly the text the same run
// writes under a plain name; the gzip files are read back by gzip itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reads/fastq_test_files.h"
#include "support/test_files.h"

namespace {

using testing_support::DataPath;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RunMivra;

// Each case runs twice, and every word holding "@" becomes the temp folder, "/", the text after
// the "@", then a suffix; text before the "@" is dropped, so "@t.tsv" gives "<dir>/t.tsv" and then
// "<dir>/t.tsv.gz".
struct GzipCase {
  const char *name;
  std::vector<std::string> args;     // "@" is the output's name stem
  std::vector<std::string> outputs;  // the files, by stem
};

class GzipByName : public testing::TestWithParam<GzipCase> {};

// Both runs write into one folder, the plain one first, so each stem's plain file and its ".gz"
// twin sit side by side for comparison.
TEST_P(GzipByName, HoldsThePlainText) {
  const GzipCase &c = GetParam();
  const std::string dir = MakeTempDir();
  auto run = [&](const std::string &suffix) {
    std::vector<std::string> args;
    for (std::string word : c.args) {
      const size_t at = word.find('@');
      if (at != std::string::npos) word = dir + "/" + word.substr(at + 1) + suffix;
      args.push_back(word);
    }
    const auto result = RunMivra(args);
    // An ASSERT inside the lambda returns only from the lambda, so a failed first run still lets
    // the second run and the checks below go ahead.
    ASSERT_EQ(result.status, 0) << result.err;
  };
  run("");
  run(".gz");
  for (const std::string &stem : c.outputs) {
    SCOPED_TRACE(stem);
    const std::string plain = ReadFile(dir + "/" + stem);
    // Without this, a missing or empty plain file would match an empty decompression and pass.
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(fastq_test::ReadGzip(dir + "/" + stem + ".gz"), plain);
    // gzip itself must accept the file, a check separate from the test's own ReadGzip.
    EXPECT_EQ(system(("gzip -t " + dir + "/" + stem + ".gz").c_str()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, GzipByName,
    testing::Values(
        GzipCase{"Simulation",
                 {"--input", DataPath("species-12.fa"), "--output", "@o.fa",
                  "--accout", "@a.fa", "--truthout", "@t.tsv", "--derepout",
                  "@d.fa", "--depth", "500", "--mivra_iters", "2",
                  "--mivra_nperiter", "8", "--quiet"},
                 {"o.fa", "t.tsv", "d.fa"}},
        GzipCase{"Samples",
                 {"--input", DataPath("species-12.fa"), "--output", "@o.fa",
                  "--samples", "2", "--depth", "500", "--countout",
                  "@counts.tsv", "--abundanceout", "@ab.tsv", "--derepout",
                  "@d.fa", "--mivra_iters", "2", "--mivra_nperiter", "8",
                  "--quiet"},
                 {"o.fa", "counts.tsv", "ab.tsv", "d.fa"}},
        GzipCase{"Prepare",
                 {"--prepare", DataPath("species-12.fa"), "--output",
                  "@p.fa", "--mapout", "@m.tsv"},
                 {"p.fa", "m.tsv"}}),
    [](const testing::TestParamInfo<GzipCase> &info) {
      // The case name becomes the test's name suffix, so each must be unique.
      return std::string(info.param.name);
    });

}  // namespace
