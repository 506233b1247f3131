// Inputs and options at the edges, through the real binary: words that may
// sit on a sequence's last letter, records inside --maxlen whose chimeras
// are longer still, a reader state dump after a refill, and accept windows
// that hold nothing. Each run is small; the figures for the slow cases are
// in bench/compare_paths.sh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using namespace testing_support;

struct RunFiles {
  RunResult Result;
  std::string Out, Log;
};

// Runs in a new folder, with in.fa holding Input; out.fa and run.log are
// read back. Reference: the reference paths forced.
RunFiles RunOn(const std::string &Input, std::vector<std::string> Args,
          bool Reference = false) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/in.fa", Input);
  std::vector<std::string> args = {"--input", "in.fa", "--output", "out.fa",
                                   "--log", "run.log", "--quiet"};
  args.insert(args.end(), Args.begin(), Args.end());
  if (Reference) setenv("MIVRA_REFERENCE", "1", 1);
  RunFiles R;
  R.Result = RunMivra(args, dir);
  if (Reference) unsetenv("MIVRA_REFERENCE");
  // A failed run leaves no --output at all.
  if (FileExists(dir + "/out.fa")) R.Out = ReadFile(dir + "/out.fa");
  R.Log = ReadFile(dir + "/run.log");
  unlink((dir + "/in.fa").c_str());
  return R;
}

std::string ToFasta(const std::vector<FastaRecord> &Records) {
  std::string Text;
  for (const FastaRecord &R : Records) Text += ">" + R.Label + "\n" + R.Seq + "\n";
  return Text;
}

std::vector<FastaRecord> Species(const char *File) {
  return ParseFasta(ReadFile(DataPath(File)));
}

// Whole-run checks of a finished community against the species it grew from.
void ExpectSoundCommunity(const std::vector<FastaRecord> &In, const RunFiles &R,
                          unsigned Chimeras) {
  ASSERT_EQ(R.Result.status, 0) << R.Result.err;
  const CheckSummary S = CheckCommunity(In, R.Out);
  EXPECT_TRUE(S.Errors.empty()) << S.Errors.front();
  EXPECT_EQ(S.Species, unsigned(In.size()));
  EXPECT_EQ(S.Chimeras, Chimeras);
}

// Species of 4 to 6 letters cut from real 16S: with --k 0 --flank 0 every
// letter is a word, the last included, so breakpoints after a record's last
// letter come up often.
std::vector<FastaRecord> ShortSpecies() {
  const std::vector<FastaRecord> Real = Species("species-12.fa");
  std::vector<FastaRecord> Short;
  for (unsigned i = 0; i < 8; ++i)
    Short.push_back({"sp" + std::to_string(i) + "/ab=" + std::to_string(10 + i),
                     Real[i].Seq.substr(40 * i, 4 + i % 3)});
  return Short;
}

// One row per option set that used to end in "assert failed: lo <= hi":
// the attempts whose second part would be empty are rejected and counted,
// the run completes, and the reference paths agree byte for byte.
struct EmptySegmentRow {
  const char *Name;
  std::vector<FastaRecord> (*Input)();
  std::vector<std::string> Args;
  unsigned Chimeras;
  bool SeesEmptySegment;  // the case comes up in this run
};

void PrintTo(const EmptySegmentRow &Row, std::ostream *os) { *os << Row.Name; }

std::vector<FastaRecord> Species12() { return Species("species-12.fa"); }

class WordAtLastLetter : public ::testing::TestWithParam<EmptySegmentRow> {};

TEST_P(WordAtLastLetter, RejectsTheAttemptAndCompletes) {
  const EmptySegmentRow &Row = GetParam();
  const std::vector<FastaRecord> In = Row.Input();
  const RunFiles Fast = RunOn(ToFasta(In), Row.Args);
  ExpectSoundCommunity(In, Fast, Row.Chimeras);
  EXPECT_EQ(Fast.Log.find("assert"), std::string::npos);
  EXPECT_EQ(Fast.Log.find("Empty segment rejects ") != std::string::npos,
            Row.SeesEmptySegment)
      << Fast.Log;
  const RunFiles Ref = RunOn(ToFasta(In), Row.Args, true);
  EXPECT_EQ(Ref.Out, Fast.Out);
  EXPECT_EQ(LogWithoutTimes(Ref.Log), LogWithoutTimes(Fast.Log));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WordAtLastLetter,
    ::testing::Values(
        EmptySegmentRow{"ShortRecordsMinLenZero", ShortSpecies,
                        {"--k", "0", "--flank", "0", "--minlen", "0",
                         "--mivra_iters", "2", "--mivra_nperiter", "10"},
                        20, true},
        EmptySegmentRow{"Species12", Species12,
                        {"--k", "0", "--flank", "0", "--mivra_iters", "2",
                         "--mivra_nperiter", "6"},
                        12, false}),
    [](const ::testing::TestParamInfo<EmptySegmentRow> &Info) {
      return std::string(Info.param.Name);
    });

// Operon-like records of 9,900 letters (seven real 16S sequences end to
// end, cut): inside the default --maxlen, and their chimeras are longer than
// 10,000 letters, beyond what the aligner once took.
TEST(LongRecords, ChimerasLongerThanTheirParentsAreAligned) {
  const std::vector<FastaRecord> Real = Species("species-100.fa");
  std::vector<FastaRecord> Operons;
  for (unsigned r = 0; r < 6; ++r) {
    std::string Seq;
    for (unsigned i = 0; i < 7; ++i) Seq += Real[7 * r + i].Seq;
    Operons.push_back({"sp" + std::to_string(r) + "/ab=" + std::to_string(100 + 10 * r),
                       Seq.substr(0, 9900)});
  }
  const RunFiles R = RunOn(ToFasta(Operons), {"--mivra_iters", "1", "--mivra_nperiter", "3"});
  ExpectSoundCommunity(Operons, R, 3);
  size_t Longest = 0;
  for (const FastaRecord &C : ParseFasta(R.Out))
    if (C.Seq.size() > Longest) Longest = C.Seq.size();
  EXPECT_GT(Longest, 10000u);
}

// A record of more than 16 MiB that starts after the first 16 MiB: the
// reader stops with its size message, and the state dump in the log names
// no label (the one it held lay in bytes the refill replaced).
TEST(LongRecords, RecordOver16MiBAfterTheFirst16MiB) {
  const std::string Line = std::string(79, 'A') + "C\n";
  std::string Text;
  Text.reserve(34u << 20);
  for (unsigned n = 0; Text.size() < (16u << 20); ++n) {
    Text += ">sp" + std::to_string(n) + "/ab=1\n";
    for (unsigned j = 0; j < 19; ++j) Text += Line;
  }
  Text += ">sp_long/ab=1\n";
  for (size_t n = 0; n < (17u << 20); n += 80) Text += Line;
  const RunFiles R = RunOn(Text, {});
  EXPECT_EQ(R.Result.status, 1);
  EXPECT_NE(R.Result.err.find("\n---Fatal error---\nSequence too long (pos="),
            std::string::npos)
      << R.Result.err;
  EXPECT_NE(R.Log.find("\nLabel=NULL\n"), std::string::npos)
      << R.Log.substr(0, 2000);
  EXPECT_LT(R.Log.size(), 100000u);  // no 16 MB of letters as a label
}

// An empty accept window changes nothing but one warning at the start: the
// community, the draws and every other log line are those of the same run
// without the window options.
TEST(EmptyAcceptWindow, OneWarningAndOtherwiseTheSameRun) {
  const std::string In = ReadFile(DataPath("species-12.fa"));
  const std::vector<std::string> Common = {"--mivra_iters", "2",
                                           "--mivra_nperiter", "8"};
  const RunFiles Plain = RunOn(In, Common);
  ASSERT_EQ(Plain.Result.status, 0) << Plain.Result.err;
  for (const std::vector<std::string> &Window :
       {std::vector<std::string>{"--mivra_divlo", "97", "--mivra_divhi", "80"},
        std::vector<std::string>{"--mivra_minm", "3", "--mivra_maxm", "2"}}) {
    std::vector<std::string> Args = Common;
    Args.insert(Args.end(), Window.begin(), Window.end());
    const RunFiles R = RunOn(In, Args);
    ASSERT_EQ(R.Result.status, 0) << R.Result.err;
    EXPECT_EQ(R.Out, Plain.Out);
    const std::string Warning = "\nWARNING: No chimera can be accepted with ";
    EXPECT_EQ(R.Result.err.rfind(Warning), 0u) << R.Result.err;
    EXPECT_EQ(R.Result.err.find(Warning, 1), std::string::npos);
    // The log: the warning's lines added after the start block; the rest
    // equal from the first iteration on.
    const std::string Body = LogWithoutTimes(Plain.Log);
    const std::string WithWarning = LogWithoutTimes(R.Log);
    const std::string From = "\nChAbFactor";
    ASSERT_NE(WithWarning.find(R.Result.err), std::string::npos) << WithWarning;
    EXPECT_EQ(WithWarning.substr(WithWarning.find(From)), Body.substr(Body.find(From)));
  }
}

}  // namespace
