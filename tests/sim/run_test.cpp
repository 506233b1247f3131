// Whole runs of the real binary on the bundled 16S data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using namespace testing_support;

std::vector<FastaRecord> Species(const std::string &name) {
  return ParseFasta(ReadFile(DataPath(name)));
}

// A run in a fresh folder, with outputs named out.fa, acc.fa and run.log.
struct RunOutcome {
  // A fresh temporary folder per run; the accessors reread their file on every call.
  std::string Dir;
  RunResult Result;
  std::string Out() const { return ReadFile(Dir + "/out.fa"); }
  std::string Acc() const { return ReadFile(Dir + "/acc.fa"); }
  std::string Log() const { return ReadFile(Dir + "/run.log"); }
};

// The file names out.fa and run.log are relative and land in r.Dir, the folder RunMivra is given,
// as the relative input names in DriverErrors do.
RunOutcome RunIn(const std::vector<std::string> &extra) {
  RunOutcome r;
  r.Dir = MakeTempDir();
  std::vector<std::string> args = {"--output", "out.fa", "--log", "run.log",
                                   "--quiet"};
  args.insert(args.end(), extra.begin(), extra.end());
  r.Result = RunMivra(args, r.Dir);
  return r;
}

// Short amplicons keep the alignments cheap.
const char kSmallInput[] = "v4-200.fa";
// 3 iterations of 20 give 60 chimeras in a completed run.
const std::vector<std::string> kSmallRun = {
    "--input", DataPath(kSmallInput), "--mivra_iters", "3",
    "--mivra_nperiter", "20"};

// base is taken by value, so kSmallRun is never changed.
std::vector<std::string> With(std::vector<std::string> base,
                              const std::vector<std::string> &more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// The status is checked first so that a failed run stops before its output is parsed; each error
// from CheckCommunity becomes its own failure.
void ExpectValidCommunity(const RunOutcome &r, const std::string &input,
                          unsigned expected_chimeras) {
  ASSERT_EQ(r.Result.status, 0) << r.Result.err;
  CheckSummary sum = CheckCommunity(Species(input), r.Out());
  EXPECT_EQ(sum.Species, Species(input).size());
  EXPECT_EQ(sum.Chimeras, expected_chimeras);
  for (const std::string &e : sum.Errors) ADD_FAILURE() << e;
}

TEST(WholeRun, SmallCommunityIsExactAndReproducible) {
  RunOutcome a = RunIn(With(kSmallRun, {"--randseed", "1"}));
  // 3 × 20 = 60 chimeras join.
  ExpectValidCommunity(a, kSmallInput, 3 * 20);
  RunOutcome b = RunIn(With(kSmallRun, {"--randseed", "1"}));
  EXPECT_EQ(a.Out(), b.Out());
  // Logs are compared with their times removed, since those differ between runs.
  EXPECT_EQ(LogWithoutTimes(a.Log()), LogWithoutTimes(b.Log()));
  RunOutcome c = RunIn(With(kSmallRun, {"--randseed", "2"}));
  EXPECT_NE(a.Out(), c.Out());

  const std::string log = a.Log();
  // The log must carry the abundance factors, the header of the chimera table, the count of
  // same-segment rejects, the version line and the closing Finished line.
  EXPECT_NE(log.find("\nChAbFactor 4e-08\n"), std::string::npos);
  EXPECT_NE(log.find("\nChAbFactor 1e-08\n"), std::string::npos);
  EXPECT_NE(log.find("Iter   Chix       P1       P2   Pos1   Pos2  ChLen"),
            std::string::npos);
  EXPECT_NE(log.find("\nSame seg rejects "), std::string::npos);
  EXPECT_NE(log.find("\nVersion 1.0.exported\n"), std::string::npos);
  EXPECT_NE(log.find("\nFinished "), std::string::npos);
}

TEST(WholeRun, AbundanceFactorsHalvePerIteration) {
  // With --mivra_nperiter 2 over the 3 iterations of kSmallRun, the logged factors must appear in
  // the order 2, 1, 0.5.
  RunOutcome r = RunIn(With(kSmallRun, {"--mivra_abfactor", "0.5", "--mivra_nperiter",
                                 "2", "--mivra_chab", "1"}));
  ASSERT_EQ(r.Result.status, 0) << r.Result.err;
  const std::string log = r.Log();
  const size_t f2 = log.find("ChAbFactor 2\n"), f1 = log.find("ChAbFactor 1\n"),
               f05 = log.find("ChAbFactor 0.5\n");
  ASSERT_NE(f2, std::string::npos);
  ASSERT_NE(f1, std::string::npos);
  ASSERT_NE(f05, std::string::npos);
  EXPECT_LT(f2, f1);
  EXPECT_LT(f1, f05);
}

TEST(WholeRun, NoChimerasLeavesTheSpeciesAtAbundanceOne) {
  // Setting either count to 0 gives no chimeras, and every species label then shows ab=1.0.
  for (const char *opt : {"--mivra_iters", "--mivra_nperiter"}) {
    RunOutcome r = RunIn(With(kSmallRun, {opt, "0"}));
    ExpectValidCommunity(r, kSmallInput, 0);
    for (const FastaRecord &rec : ParseFasta(r.Out()))
      EXPECT_NE(rec.Label.find("/ab=1.0/name="), std::string::npos) << rec.Label;
  }
}

TEST(WholeRun, SpeciesLabelsCarryFinalAbundanceOfParents) {
  RunOutcome r = RunIn(kSmallRun);
  ASSERT_EQ(r.Result.status, 0) << r.Result.err;
  const std::vector<FastaRecord> out = ParseFasta(r.Out());
  const std::vector<FastaRecord> in = Species(kSmallInput);
  // A parent keeps its input abundance; a species never picked shows 1.0.
  unsigned parents = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    // The input abundance is the text after "/ab=" up to the next slash; for example,
    // "sp3/ab=25/name=X" expects "sp3/ab=25.0/name=X" in the output.
    const std::string ab = in[i].Label.substr(in[i].Label.find("/ab=") + 4);
    char expected[128];
    snprintf(expected, sizeof expected, "sp%zu/ab=%.1f/name=", i,
             std::stod(ab.substr(0, ab.find('/'))));
    const std::string name = in[i].Label.substr(in[i].Label.find("/name=") + 6);
    // This indexes out by input position, relying on the species coming first in the output in
    // input order; a label that keeps its input abundance counts as a parent.
    if (out[i].Label == std::string(expected) + name) {
      ++parents;
    } else {
      EXPECT_EQ(out[i].Label, "sp" + std::to_string(i) + "/ab=1.0/name=" + name);
    }
  }
  EXPECT_GT(parents, 0u);
}

TEST(WholeRun, AcceptLimitStopsTheRunEarly) {
  // The limit of 5 stops the run early, so out.fa stays empty while acc.fa gets the five accepted
  // chimeras.
  RunOutcome r = RunIn(With(kSmallRun, {"--accout", "acc.fa", "--mivra_divlo", "80",
                                 "--mivra_divhi", "97", "--mivra_acc", "5"}));
  ASSERT_EQ(r.Result.status, 0) << r.Result.err;
  EXPECT_EQ(r.Out(), "");
  // The bounds 0 and 4294967295 leave the segment count free, while 80 and 97 match the run's
  // divergence window.
  CheckSummary sum = CheckAccepted(Species(kSmallInput), r.Acc(), 0,
                                   4294967295u, 80, 97);
  EXPECT_EQ(sum.Chimeras, 5u);
  for (const std::string &e : sum.Errors) ADD_FAILURE() << e;
  EXPECT_NE(r.Log().find("\nFinished "), std::string::npos);
}

TEST(WholeRun, AcceptWindowWithoutLimitKeepsGrowing) {
  // With no --mivra_acc the run goes on to 3 × 5 = 15 joined chimeras, and acc.fa collects those
  // with two segments inside the 90 to 100 window.
  RunOutcome r = RunIn(With(kSmallRun, {"--accout", "acc.fa", "--mivra_divlo", "90",
                                 "--mivra_divhi", "100", "--mivra_minm", "2",
                                 "--mivra_maxm", "2", "--mivra_nperiter", "5"}));
  ExpectValidCommunity(r, kSmallInput, 15);
  CheckSummary sum =
      CheckAccepted(Species(kSmallInput), r.Acc(), 2, 2, 90, 100);
  EXPECT_GT(sum.Chimeras, 0u);
  for (const std::string &e : sum.Errors) ADD_FAILURE() << e;
}

TEST(WholeRun, ExpectedAbundancesFromSeed) {
  // --mivra_expab 1000 leaves the number of chimeras at 3 × 20.
  RunOutcome r = RunIn(With(kSmallRun, {"--mivra_expab", "1000"}));
  ExpectValidCommunity(r, kSmallInput, 60);
}

TEST(WholeRun, VersionRequests) {
  // --version is answered with status 0 even next to an input that does not exist and another
  // request; --svnmods on its own prints the revision line.
  RunResult v = RunMivra({"--version", "--input", "x.fa", "--svnmods"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "mivra v1.0.exported\n");
  RunResult s = RunMivra({"--svnmods"});
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out, "Revision exported\n\n");
}

TEST(WholeRun, DriverErrors) {
  const std::string dir = MakeTempDir();
  // These inputs trip the input checks: a chimera label, species numbered 0 then 2, a "nan"
  // abundance, a first abundance of 0 followed by a second, and a record of only four letters.
  WriteFile(dir + "/chimera.fa", ">ch0/ab=1/sp0:0-9\nACGTACGTAC\n");
  WriteFile(dir + "/gap.fa", ">sp0/ab=1\nACGTACGTAC\n>sp2/ab=1\nACGTACGTAC\n");
  WriteFile(dir + "/nan.fa", ">sp0/ab=nan\nACGTACGTAC\n");
  WriteFile(dir + "/firstab.fa", ">sp0/ab=0/ab=3\nACGTACGTAC\n");
  WriteFile(dir + "/short.fa", ">sp0/ab=1\nACGT\n");
  const std::string species = DataPath("species-12.fa");
  struct Case {
    std::vector<std::string> Args;
    const char *Message;
  } const cases[] = {
      {{"--output", "o.fa"}, "Missing --input"},
      {{"--input", species}, "Must specify --output and/or --accout"},
      {{"--input", species, "--output", "o.fa", "--k", "16"},
       "--k must be at most 15"},
      {{"--input", species, "--output", "o.fa", "--mivra_abnoisepct", "101"},
       "--mivra_abnoisepct must be at most 100"},
      {{"--input", "chimera.fa", "--output", "o.fa"},
       "Chimera in input file: ch0/ab=1/sp0:0-9"},
      {{"--input", "gap.fa", "--output", "o.fa", "--mivra_expab", "5"},
       "Species not numbered sequentially from zero: sp2/ab=1"},
      {{"--input", "nan.fa", "--output", "o.fa"},
       "Missing or invalid abundance field: sp0/ab=nan"},
      {{"--input", "firstab.fa", "--output", "o.fa"},
       "Missing or invalid abundance field: sp0/ab=0/ab=3"},
      {{"--input", "short.fa", "--output", "o.fa"}, "No sequences in short.fa"},
      {{"--input", "missing.fa", "--output", "o.fa"},
       "Cannot open missing.fa, errno=2 No such file or directory"},
      {{"--input", species, "--output", "nodir/o.fa"},
       "Cannot create nodir/o.fa, errno=2 No such file or directory"},
  };
  // Every case must exit with status 1, with its message standing on its own line right after the
  // fatal-error banner.
  for (const Case &c : cases) {
    RunResult r = RunMivra(c.Args, dir);
    EXPECT_EQ(r.status, 1) << c.Message;
    EXPECT_NE(r.err.find(std::string("\n---Fatal error---\n") + c.Message + "\n"),
              std::string::npos)
        << r.err;
  }
  // Checks of the options come before any output file is created.
  EXPECT_FALSE(FileExists(dir + "/nodir"));
}

// The --output of an earlier run stays whole when this run fails, and the
// run leaves no staging file of its own.
TEST(WholeRun, FailedRunLeavesTheEarlierOutput) {
  // The earlier content is checked byte for byte after a run that fails on its missing input.
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/o.fa", "old content\n");
  RunResult r = RunMivra({"--input", "missing.fa", "--output", "o.fa"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadFile(dir + "/o.fa"), "old content\n");
  EXPECT_FALSE(FileExists(dir + "/o.fa.tmp"));
}

TEST(WholeRun, IdenticalSpeciesStopTheStuckAttemptLoop) {
  const std::string dir = MakeTempDir();
  // Two identical 200-letter records of A give candidates that never join, so iteration 0 ends at
  // the 10000-attempt bound with status 1.
  const std::string seq(200, 'A');
  WriteFile(dir + "/same.fa", ">sp0/ab=1\n" + seq + "\n>sp1/ab=1\n" + seq + "\n");
  RunResult r =
      RunMivra({"--input", "same.fa", "--output", "o.fa", "--k", "4"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("No chimera joined the community in 10000 attempts "
                       "(iteration 0)"),
            std::string::npos)
      << r.err;
}

}  // namespace
