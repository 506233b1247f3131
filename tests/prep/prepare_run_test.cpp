// --prepare through the real binary on raw reference files: the whole
// prepared file and map, the abundance models, sampling, determinism, the
// log, and prepared bundled data running through a simulation.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "prep_fixtures.h"

namespace {

using namespace prep_testing;

TEST(Prepare, RawReferencesBecomeSpeciesWithMap) {
  const Prepared p = Prepare(RawReferences(), {});
  ASSERT_EQ(p.run.status, 0) << p.run.err;
  // The name= field is the label's first word, with leading spaces skipped and '/' written as '_'
  // (AB002/2 becomes AB002_2), while the map below keeps each label whole, spaces included; sp0's
  // letters stay lower case as read.
  EXPECT_EQ(p.fasta, Fasta80("sp0/ab=1000/name=AB001.1", Lower(Amplicon(0))) +
                         Fasta80("sp1/ab=1000/name=AB002_2", Amplicon(1)) +
                         Fasta80("sp2/ab=1000/name=AB003.1", Amplicon(2)) +
                         Fasta80("sp3/ab=1000/name=AB006.1", Amplicon(3)));
  EXPECT_EQ(p.map,
            "species\tlabel\tlength\tabundance\n"
            "sp0\tAB001.1 Bacteria;Firmicutes;Bacillus subtilis\t250\t1000\n"
            "sp1\tAB002/2 uncultured bacterium clone 7\t250\t1000\n"
            "sp2\t  AB003.1 leading spaces\t250\t1000\n"
            "sp3\tAB006.1 \t250\t1000\n");
  // Standard error is compared exactly, so the order of the three warnings matters: gaps first,
  // then the short record (7 letters under --minlen 10), then the duplicate, found with case
  // ignored.
  EXPECT_EQ(p.run.err,
            "\nWARNING: Ignoring gaps in FASTA file 'raw.fa'\n"
            "\nWARNING: 1 short sequences (--minlen 10, shortest 7) discarded "
            "from raw.fa\n"
            "\nWARNING: 1 duplicate sequences dropped from raw.fa (same letters "
            "as an earlier record, case ignored)\n");
  // Only the lines PrepareLogLines picks out are compared; they report the duplicate count and the
  // number of distinct sequences before the model line.
  EXPECT_EQ(PrepareLogLines(p.log),
            (std::vector<std::string>{
                "Prepare: 5 sequences read from raw.fa",
                "Prepare: 1 duplicate sequences dropped, 4 distinct",
                "Prepare: abundance model uniform",
                "Prepare: 4 species written to sp.fa",
                "Prepare: species map written to map.tsv"}));
}

TEST(Prepare, LengthFilterAppliesAsToInput) {
  // The 250-letter amplicons fall above --maxlen 249, and --minlen 5 now admits the 7-letter
  // record the default 10 discarded above, so it alone remains.
  const Prepared p = Prepare(RawReferences(), {"--minlen", "5", "--maxlen", "249"});
  ASSERT_EQ(p.run.status, 0) << p.run.err;
  EXPECT_EQ(p.fasta, Fasta80("sp0/ab=1000/name=AB005.1", "ACGTACG"));
}

// The measured profile: scaled so the largest is 1000; a value six orders
// below the largest is raised to 0.001 with a warning.
TEST(Prepare, FileModelScalesTheProfile) {
  // The profile tolerates a comment line, padding around the tab, a CRLF ending, a blank line and
  // a name matching no reference; only r0 to r4 are used.
  const Prepared p = Prepare(
      FiveReferences(), {"--abmodel", "file", "--abfile", "ab.tsv"},
      {{"ab.tsv", "# measured\nr0\t3\nr1 \t 1.5\r\nr2\t0.003\n\nr3\t6\n"
                  "r4\t6e-9\nunused\t7\n"}});
  ASSERT_EQ(p.run.status, 0) << p.run.err;
  const std::vector<FastaRecord> records = ParseFasta(p.fasta);
  std::vector<std::string> abs;
  for (const FastaRecord &r : records) abs.push_back(AbOf(r.Label));
  // With 6 as the largest, each value is scaled by 1000/6: 3 gives 500, 1.5 gives 250, 0.003 gives
  // 0.5, and 6e-9 gives 1e-6, which is raised to 0.001.
  EXPECT_EQ(abs, (std::vector<std::string>{"500", "250", "0.5", "1000", "0.001"}));
  EXPECT_EQ(p.run.err,
            "\nWARNING: 1 abundances below 0.001 (of 1000 for the largest) "
            "raised to 0.001\n");
}

struct ModelRow {
  const char *name;
  std::vector<std::string> args;
  // Abundances from the largest down; the rank order is random.
  std::vector<std::string> descending;
};

// Gives gtest the case name to print instead of the struct's bytes.
void PrintTo(const ModelRow &row, std::ostream *os) { *os << row.name; }

class RankModels : public ::testing::TestWithParam<ModelRow> {};

TEST_P(RankModels, GiveTheDocumentedAbundancesByRank) {
  const ModelRow &row = GetParam();
  const Prepared p = Prepare(FiveReferences(), row.args);
  ASSERT_EQ(p.run.status, 0) << p.run.err;
  const std::vector<FastaRecord> records = ParseFasta(p.fasta);
  ASSERT_EQ(records.size(), 5u);
  std::vector<std::string> abs;
  // Records keep input order, label number and letters under every model; only the ab= value
  // between the two checked parts may vary.
  for (unsigned i = 0; i < records.size(); ++i) {
    const std::string head = "sp" + std::to_string(i) + "/ab=";
    EXPECT_EQ(records[i].Label.rfind(head, 0), 0u) << records[i].Label;
    EXPECT_EQ(records[i].Label.substr(records[i].Label.find("/name=")),
              "/name=r" + std::to_string(i));
    EXPECT_EQ(records[i].Seq, Amplicon(i));
    abs.push_back(AbOf(records[i].Label));
  }
  // Sorts numerically, since string order would put "111.111" before "250" and "40" before "62.5".
  std::sort(abs.begin(), abs.end(), [](const std::string &a, const std::string &b) {
    return strtod(a.c_str(), nullptr) > strtod(b.c_str(), nullptr);
  });
  // As the expected rows show, power law divides 1000 by rank to the parameter (333.333 at rank
  // 3), and exponential multiplies by exp(-parameter x (rank - 1)), 951.229 at rank 2 with the
  // default 0.05; values print to six significant digits.
  EXPECT_EQ(abs, row.descending);
}

// The lognormal values pin the deviates drawn with seed 0; the others
// follow from the formulas.
INSTANTIATE_TEST_SUITE_P(
    Models, RankModels,
    ::testing::Values(
        ModelRow{"Uniform", {}, {"1000", "1000", "1000", "1000", "1000"}},
        ModelRow{"PowerLawDefault", {"--abmodel", "powerlaw"},
                 {"1000", "500", "333.333", "250", "200"}},
        ModelRow{"PowerLawTwo", {"--abmodel", "powerlaw", "--abparam", "2"},
                 {"1000", "250", "111.111", "62.5", "40"}},
        ModelRow{"ExponentialDefault", {"--abmodel", "exponential"},
                 {"1000", "951.229", "904.837", "860.708", "818.731"}},
        ModelRow{"ExponentialHalf", {"--abmodel", "exponential", "--abparam", "0.5"},
                 {"1000", "606.531", "367.879", "223.13", "135.335"}},
        ModelRow{"LogNormalDefault", {"--abmodel", "lognormal"},
                 {"1000", "438.524", "207.272", "60.9607", "19.7847"}}),
    [](const ::testing::TestParamInfo<ModelRow> &info) {
      // Test names come from each row's name, which therefore must be unique and contain only
      // letters and digits.
      return std::string(info.param.name);
    });

// Seed 0 over five species: four draws for the rank order (4, 1, 2, 3, 0),
// then three pairs for the deviates. Worked out by a separate
// implementation of the generator, the shuffle and Box-Muller.
TEST(Prepare, LogNormalSeedZeroPinsTheDrawOrder) {
  const Prepared p = Prepare(FiveReferences(), {"--abmodel", "lognormal"});
  ASSERT_EQ(p.run.status, 0) << p.run.err;
  std::vector<std::string> abs;
  for (const FastaRecord &r : ParseFasta(p.fasta)) abs.push_back(AbOf(r.Label));
  // In input order, r4 holds 1000, r1 438.524, r2 207.272, r3 60.9607 and r0 19.7847, which is the
  // rank order 4, 1, 2, 3, 0.
  EXPECT_EQ(abs, (std::vector<std::string>{"19.7847", "438.524", "207.272",
                                           "60.9607", "1000"}));
  // The second log line names the model and the sigma used, 1 when --abparam is absent.
  EXPECT_EQ(PrepareLogLines(p.log)[1], "Prepare: abundance model lognormal, sigma 1");
}

// The rank order is drawn before a model's own draws, so one seed ranks the
// species alike under every rank model.
TEST(Prepare, OneSeedRanksSpeciesAlikeUnderEveryModel) {
  std::set<std::vector<unsigned>> orders;
  for (const char *model : {"powerlaw", "exponential", "lognormal"}) {
    const Prepared p = Prepare(FiveReferences(), {"--abmodel", model, "--randseed", "3"});
    ASSERT_EQ(p.run.status, 0) << p.run.err;
    const std::vector<FastaRecord> records = ParseFasta(p.fasta);
    std::vector<unsigned> order(records.size());
    for (unsigned i = 0; i < order.size(); ++i) order[i] = i;
    // Each run yields input indices from largest abundance down; stable_sort keeps ties in input
    // order, so equal runs give equal vectors.
    std::stable_sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
      return strtod(AbOf(records[a].Label).c_str(), nullptr) >
             strtod(AbOf(records[b].Label).c_str(), nullptr);
    });
    orders.insert(order);
  }
  // One entry in the set means all three models produced the same order from seed 3.
  EXPECT_EQ(orders.size(), 1u);
}

// Each kept record is renumbered from sp0, and its label's last character is the digit of r<i>, so
// a sorted names string shows input order survived sampling.
TEST(Prepare, SampleKeepsInputOrderAndDependsOnTheSeed) {
  std::set<std::string> picks;
  for (const char *seed : {"0", "1", "2", "3"}) {
    const Prepared p = Prepare(FiveReferences(), {"--sample", "3", "--randseed", seed});
    ASSERT_EQ(p.run.status, 0) << p.run.err;
    const std::vector<FastaRecord> records = ParseFasta(p.fasta);
    ASSERT_EQ(records.size(), 3u);
    std::string names;
    for (unsigned i = 0; i < 3; ++i) {
      const std::string label = records[i].Label;
      EXPECT_EQ(label.rfind("sp" + std::to_string(i) + "/ab=1000/name=r", 0), 0u);
      names += label.substr(label.size() - 1);
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << names;
    picks.insert(names);
  }
  // Four seeds picking the same three every time would fail here.
  EXPECT_GT(picks.size(), 1u);
  // Sampling all keeps all.
  const Prepared all = Prepare(FiveReferences(), {"--sample", "5"});
  // Sampling as many records as there are must leave the output unchanged.
  EXPECT_EQ(all.fasta, Prepare(FiveReferences(), {}).fasta);
}

TEST(Prepare, SameInputOptionsAndSeedGiveTheSameFiles) {
  const std::string gold = ReadFile(DataPath("gold16s-first-half.fa"));
  const std::vector<std::string> args = {"--sample", "300", "--abmodel",
                                         "lognormal", "--randseed", "5"};
  const Prepared a = Prepare(gold, args);
  const Prepared b = Prepare(gold, args);
  ASSERT_EQ(a.run.status, 0) << a.run.err;
  EXPECT_EQ(ParseFasta(a.fasta).size(), 300u);
  EXPECT_EQ(a.fasta, b.fasta);
  EXPECT_EQ(a.map, b.map);
  std::vector<std::string> other_args = args;
  other_args.back() = "6";
  // Changing only the last argument, the seed, must change the sampled species or their
  // abundances.
  EXPECT_NE(Prepare(gold, other_args).fasta, a.fasta);
}

// A device as the output is written in place: staging it under another name
// and renaming would replace the device entry.
TEST(Prepare, DeviceOutputIsWrittenDirectly) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/raw.fa", ">a b\nACGTACGTACGTACGT\n");
  // Runs in dir, so the relative raw.fa resolves there and /dev/stdout reaches the captured out.
  const RunResult r =
      RunMivra({"--prepare", "raw.fa", "--output", "/dev/stdout", "--quiet"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, ">sp0/ab=1000/name=a\nACGTACGTACGTACGT\n");
  // No staged .tmp file may appear next to the device.
  EXPECT_FALSE(FileExists("/dev/stdout.tmp"));
  struct stat st;
  // lstat rather than stat examines the entry itself, which must still be a symbolic link after
  // the run.
  ASSERT_EQ(lstat("/dev/stdout", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "/dev/stdout was replaced";
}

}  // namespace
