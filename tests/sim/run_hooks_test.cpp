// The run driver in-process with hooks: the records handed to the sink and
// the finishing steps, on a completed run and on the early stop at the
// accept limit.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/core_params.h"
#include "seq/seqdb.h"
#include "sim/run.h"
#include "support/community_check.h"
#include "support/test_files.h"
#include "util/options.h"

namespace {

using namespace testing_support;

// Whether this process holds Path open, as its descriptors say.
bool HeldOpen(const std::string &Path) {
  // realpath turns Path into the absolute form that the /proc/self/fd links show, so the
  // comparison below can be exact; a path that does not exist makes this return false at once, so
  // a staging file that has already been renamed or removed reads as not held.
  char Want[PATH_MAX];
  if (realpath(Path.c_str(), Want) == nullptr) return false;
  // Each entry of /proc/self/fd is a link named by a descriptor number and pointing at the open
  // file; where that directory cannot be opened the answer is false.
  DIR *Fds = opendir("/proc/self/fd");
  if (Fds == nullptr) return false;
  bool Found = false;
  while (const dirent *Entry = readdir(Fds)) {
    const std::string Link = std::string("/proc/self/fd/") + Entry->d_name;
    char Target[PATH_MAX];
    // readlink writes no terminator, so one byte is kept back for the one set below; entries such
    // as "." and ".." fail here and are skipped.
    const ssize_t n = readlink(Link.c_str(), Target, sizeof Target - 1);
    if (n <= 0) continue;
    Target[n] = 0;
    // The scan goes on after a match so that closedir runs once at the end; Found never goes back
    // to false.
    if (std::string(Target) == Want) Found = true;
  }
  closedir(Fds);
  return Found;
}

// An output is written under its staging name until it is complete.
bool Writing(const std::string &Path) { return HeldOpen(Path + ".tmp"); }

// Each test gets a fresh output directory; TearDown parses a bare "mivra" command line so the
// options a test set do not carry into later tests in the same process.
class RunHooksTest : public ::testing::Test {
 protected:
  void SetUp() override { Dir = MakeTempDir(); }
  void TearDown() override { ParseOptionsForTest({"mivra"}); }

  // Parses a small run on bundled data with outputs in Dir.
  void Options(const std::vector<std::string> &More) {
    // The base run is 2 iterations of 6 chimeras each over the twelve species; More is appended
    // after it and may add or repeat options.
    std::vector<std::string> Words = {
        "mivra", "--input", DataPath("species-12.fa"), "--output",
        Dir + "/out.fa", "--accout", Dir + "/acc.fa", "--quiet",
        "--mivra_iters", "2", "--mivra_nperiter", "6"};
    Words.insert(Words.end(), More.begin(), More.end());
    ParseOptionsForTest(Words);
  }

  std::string Dir;
  // Every record the run hands to OnChimera, in the order of the calls.
  std::vector<CommittedChimera> Records;
  // One entry per finishing-step call; two steps are registered, so a run that calls both leaves
  // two entries.
  std::vector<RunEnd> StepsSeen;
  bool OutputsOpenAtStep = false;
  bool FinalCommunitySeen = false;
  std::vector<std::string> FinalLabels;  // as the finishing step names them

  // The first step records whether both outputs were still open under their staging names and
  // collects the final labels; the second step only logs its call, so StepsSeen shows both ran and
  // in which order.
  RunHooks Hooks() {
    RunHooks H;
    H.OnChimera = [this](const CommittedChimera &R) { Records.push_back(R); };
    H.AddFinishingStep([this](const RunFinish &Finish) {
      StepsSeen.push_back(Finish.End);
      OutputsOpenAtStep = Writing(Dir + "/out.fa") && Writing(Dir + "/acc.fa");
      FinalCommunitySeen = Finish.FinalDB != nullptr;
      // FinalDB and FinalAbs must be both present or both null.
      EXPECT_EQ(Finish.FinalAbs != nullptr, FinalCommunitySeen);
      EXPECT_EQ(Finish.SpeciesCount, 12u);
      // On the early stop there is no final community, so FinalLabels stays empty.
      if (!FinalCommunitySeen) return;
      for (unsigned i = 0; i < Finish.FinalDB->GetSeqCount(); ++i)
        FinalLabels.push_back(FinalOutputLabel(Finish, i));
    });
    H.AddFinishingStep(
        [this](const RunFinish &Finish) { StepsSeen.push_back(Finish.End); });
    return H;
  }
};

// The window of 80 to 97 with --mivra_acc 3 ends the run at the third accepted chimera, before the
// community is complete.
TEST_F(RunHooksTest, FinishingStepsRunOnTheEarlyStop) {
  Options({"--mivra_divlo", "80", "--mivra_divhi", "97", "--mivra_acc", "3"});
  EXPECT_EQ(RunSimulation(app::SimParamsFromOptions(), Hooks()),
            RunEnd::kAcceptLimit);
  EXPECT_EQ(StepsSeen, (std::vector<RunEnd>{RunEnd::kAcceptLimit,
                                            RunEnd::kAcceptLimit}));
  EXPECT_TRUE(OutputsOpenAtStep) << "steps run before the files are closed";
  EXPECT_FALSE(FinalCommunitySeen) << "no community on the early stop";
  // After RunSimulation returns, neither staging file is open any more.
  EXPECT_FALSE(Writing(Dir + "/out.fa"));
  EXPECT_FALSE(Writing(Dir + "/acc.fa"));

  // The early stop writes no community to --output.
  EXPECT_EQ(ReadFile(Dir + "/out.fa"), "");
  // acc.fa must hold exactly the accepted records, in the sink's order, each as a label line
  // followed by one sequence line.
  std::string Accepted;
  for (const CommittedChimera &R : Records)
    if (R.Destination == ChimeraDestination::kAccepted)
      Accepted += ">" + R.Label + "\n" + R.Seq + "\n";
  EXPECT_EQ(ReadFile(Dir + "/acc.fa"), Accepted);
  ASSERT_FALSE(Records.empty());
  EXPECT_EQ(Records.back().Destination, ChimeraDestination::kAccepted)
      << "the run stops at the third accepted chimera";
}

// Every chimera of the output, in order, is a joined record; the records
// carry what the label says and their parents' labels.
TEST_F(RunHooksTest, CompletedRunHandsEveryChimeraToTheSink) {
  // With --mivra_minm and --mivra_maxm both at 2, every label must show N=2, and the run goes on
  // to completion because no accept limit is set.
  Options({"--mivra_divlo", "90", "--mivra_divhi", "99", "--mivra_minm", "2",
           "--mivra_maxm", "2"});
  EXPECT_EQ(RunSimulation(app::SimParamsFromOptions(), Hooks()),
            RunEnd::kCompleted);
  EXPECT_EQ(StepsSeen,
            (std::vector<RunEnd>{RunEnd::kCompleted, RunEnd::kCompleted}));
  EXPECT_TRUE(OutputsOpenAtStep);

  const std::vector<FastaRecord> Out = ParseFasta(ReadFile(Dir + "/out.fa"));
  const std::vector<FastaRecord> Species =
      ParseFasta(ReadFile(DataPath("species-12.fa")));
  std::vector<const CommittedChimera *> Joined;
  unsigned Accepted = 0;
  // Serials must rise strictly, and every segment must have an identity; Top is the largest of
  // these, rounded to float.
  for (size_t i = 0; i < Records.size(); ++i) {
    const CommittedChimera &R = Records[i];
    if (i > 0) {
      EXPECT_GT(R.Serial, Records[i - 1].Serial);
    }
    ASSERT_EQ(R.Identities.size(), R.Segs.size());
    const double Best = *std::max_element(R.Identities.begin(), R.Identities.end());
    EXPECT_EQ(R.Top, float(Best));
    // The label must contain the formatted segments and their count between slashes, for example
    // "/" + FormatSegs(Segs) + "/N=2/".
    EXPECT_NE(R.Label.find("/" + FormatSegs(R.Segs) + "/N=" +
                           std::to_string(R.Segs.size()) + "/"),
              std::string::npos)
        << R.Label;
    EXPECT_EQ(R.Word.size(), 10u);
    if (R.Destination == ChimeraDestination::kJoined) Joined.push_back(&R);
    if (R.Destination == ChimeraDestination::kAccepted) ++Accepted;
  }
  EXPECT_GT(Accepted, 0u);
  // 2 iterations of 6 give 12 joined records, whatever the number of accepted records.
  ASSERT_EQ(Joined.size(), 12u);
  // out.fa lists the species first, then the joined chimeras in the order they joined.
  ASSERT_EQ(Out.size(), Species.size() + 12u);
  ASSERT_TRUE(FinalCommunitySeen);
  ASSERT_EQ(FinalLabels.size(), Out.size());
  for (size_t i = 0; i < Out.size(); ++i)
    EXPECT_EQ(FinalLabels[i], Out[i].Label) << "the labels --output has";
  for (unsigned n = 0; n < 12; ++n) {
    const CommittedChimera &R = *Joined[n];
    // Chix numbers joined chimeras from 0 across the whole run, and Iter is Chix / 6; for example,
    // the eighth joined record has n = 7 and belongs to iteration 1.
    EXPECT_EQ(R.Chix, n);
    EXPECT_EQ(R.Iter, n / 6);
    EXPECT_EQ(Out[Species.size() + n].Label, R.Label);
    EXPECT_EQ(Out[Species.size() + n].Seq, R.Seq);
    // Parents of iteration 0 are species; later ones may be chimeras.
    if (R.Iter == 0) {
      // In iteration 0, P1 and P2 index the species table, so their labels are the input labels.
      EXPECT_EQ(R.Label1, Species.at(R.P1.SeqIndex).Label);
      EXPECT_EQ(R.Label2, Species.at(R.P2.SeqIndex).Label);
    }
  }
}

}  // namespace
