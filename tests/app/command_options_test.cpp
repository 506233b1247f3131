// Each command accepts its own options and refuses another command's with
// one line naming the option, before it writes anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_options.h"
#include "support/test_files.h"
#include "util/options.h"

namespace {

using testing_support::DataPath;
using testing_support::FileExists;
using testing_support::MakeTempDir;
using testing_support::RunMivra;

// A new option must say which commands take it, or it would slip through
// every command unchecked.
TEST(CommandOptions, EveryOptionBelongsToACommand) {
  // Options are parsed with no arguments before their names are listed.
  ParseOptionsForTest({"mivra"});
  for (const std::string &name : OptionNames())
    EXPECT_FALSE(app::OptionOwners(name).empty())
        << "--" << name << " is in no command's list";
}

// name becomes the test's suffix. Command words may start with @data/ or @out/, which are replaced
// at run time. message is a substring expected on stderr.
struct ForeignCase {
  const char *name;
  std::vector<std::string> command;  // the command's own words
  std::vector<std::string> foreign;  // the option of another command
  const char *message;
};

// Each ForeignCase runs as a test of its own.
class ForeignOption : public testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignOption, IsRefusedBeforeAnyFileIsWritten) {
  const ForeignCase &c = GetParam();
  // Each case gets a fresh directory, so any file found there after the run can only have come
  // from this run.
  const std::string dir = MakeTempDir();
  std::vector<std::string> args;
  for (const std::string &word : c.command) {
    std::string w = word;
    // rfind at position 0 is a starts-with test. "@data/" becomes a path into the test data, and
    // "@out/" becomes a path in the temporary directory.
    if (w.rfind("@data/", 0) == 0) w = DataPath(w.substr(6));
    if (w.rfind("@out/", 0) == 0) w = dir + "/" + w.substr(5);
    args.push_back(w);
  }
  // Foreign words take only the @out/ form, which names the outputs the foreign option would
  // write.
  for (const std::string &word : c.foreign) {
    std::string w = word;
    if (w.rfind("@out/", 0) == 0) w = dir + "/" + w.substr(5);
    args.push_back(w);
  }
  const auto result = RunMivra(args);
  // The run must exit with status 1 and print the expected message on stderr.
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  // The names cover the command's own output and the files the foreign options name, so neither
  // side wrote anything before the refusal.
  for (const char *written : {"out.fa", "q.tsv", "acc.fa", "map.tsv"})
    EXPECT_FALSE(FileExists(dir + "/" + written)) << written;
}

// Complete command lines for each command; every case appends its foreign words to one of these.
const std::vector<std::string> kPrepare = {"--prepare", "@data/species-12.fa",
                                           "--output", "@out/out.fa"};
const std::vector<std::string> kSimulate = {
    "--input", "@data/species-12.fa", "--output", "@out/out.fa",
    "--mivra_iters", "1", "--mivra_nperiter", "4"};
const std::vector<std::string> kScore = {"--score", "@data/species-12.fa",
                                         "--score_as", "kept", "--truth",
                                         "@out/none.tsv"};

// The message names every command that owns the option: "of a simulation, not of --prepare" for
// one owner, "of a simulation and of --score" for two.
INSTANTIATE_TEST_SUITE_P(
    Commands, ForeignOption,
    testing::Values(
        ForeignCase{"PrepareDepth", kPrepare,
                    {"--depth", "10", "--truthout", "@out/q.tsv"},
                    "--depth is an option of a simulation, not of --prepare"},
        ForeignCase{"PrepareIters", kPrepare, {"--mivra_iters", "3"},
                    "--mivra_iters is an option of a simulation, not of "
                    "--prepare"},
        ForeignCase{"PrepareAccout", kPrepare, {"--accout", "@out/acc.fa"},
                    "--accout is an option of a simulation and of --score, "
                    "not of --prepare"},
        ForeignCase{"SimulateSample", kSimulate, {"--sample", "5"},
                    "--sample is an option of --prepare, not of a simulation"},
        ForeignCase{"SimulateAbmodel", kSimulate, {"--abmodel", "lognormal"},
                    "--abmodel is an option of --prepare, not of a "
                    "simulation"},
        ForeignCase{"SimulateMapout", kSimulate, {"--mapout", "@out/map.tsv"},
                    "--mapout is an option of --prepare, not of a simulation"},
        ForeignCase{"ScoreDepth", kScore, {"--depth", "10"},
                    "--depth is an option of a simulation, not of --score"},
        ForeignCase{"ScoreMinlen", kScore, {"--minlen", "30"},
                    "--minlen is an option of a simulation and of --prepare, "
                    "not of --score"},
        ForeignCase{"ScoreSample", kScore, {"--sample", "3"},
                    "--sample is an option of --prepare, not of --score"}),
    [](const testing::TestParamInfo<ForeignCase> &info) {
      // The case's name becomes the last part of the test's name, as in PrepareDepth.
      return std::string(info.param.name);
    });

// Options every command takes, and each command's own, still run.
TEST(CommandOptions, SharedOptionsAreAccepted) {
  const std::string dir = MakeTempDir();
  // The shared options ride along with --minlen, which belongs to both --prepare and the
  // simulation.
  const auto prepared =
      RunMivra({"--prepare", DataPath("species-12.fa"), "--output",
                dir + "/p.fa", "--randseed", "2", "--threads", "1",
                "--quiet", "--log", dir + "/p.log", "--minlen", "50"});
  EXPECT_EQ(prepared.status, 0) << prepared.err;
  // The simulation reads the file just prepared, so it can only pass if the first command wrote
  // its output.
  const auto simulated = RunMivra(
      {"--input", dir + "/p.fa", "--output", dir + "/c.fa", "--mivra_iters",
       "1", "--mivra_nperiter", "4", "--threads", "1", "--quiet"});
  EXPECT_EQ(simulated.status, 0) << simulated.err;
}

}  // namespace
