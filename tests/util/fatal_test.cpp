/*
 * Death tests and output captures for the fatal-error, warning and log routines: Die, the asserta
 * family, CmdLineError, Warning, LogFinished and the start block written when a command line is
 * parsed. Most tests first call ParseOptionsForTest, because a fatal report echoes the parsed
 * command words. The fixture's TearDown resets options so the next test starts from defaults.
 * ControlledClock fixes the elapsed time and date line so log text can be compared exactly. Log
 * content is checked by reading back the file that the log stream wrote.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.h"
#include "util/files.h"
#include "util/format.h"
#include "util/log.h"
#include "util/mem.h"
#include "util/options.h"
#include "util_test_helpers.h"

namespace {

static constexpr const char *kAssertModule = "myutils";

using testing_support::MakeTempDir;
using testing_support::ReadFile;
using util_test::ControlledClock;
using util_test::Exactly;
using util_test::FatalStderrText;

// Opens a log file for the test's duration.
class ScopedLog {
 public:
  // Points the global log stream at a new file. The destructor closes it and sets the stream to
  // null, so later Log calls write nothing, as the Warning test relies on.
  explicit ScopedLog(const std::string &path) {
    SetLogStream(CreateStdioFile(path));
  }
  ~ScopedLog() {
    CloseStdioFile(GetLogStream());
    SetLogStream(nullptr);
  }
};

class FatalDeathTest : public ::testing::Test {
 protected:
  void TearDown() override { util_test::ResetOptions(); }
};

// The three elapsed times show the log's time format changing with size: 0 seconds is written
// "0s", 5 seconds "5.000s" and 10 seconds "00:10".
TEST_F(FatalDeathTest, DieReportsOnStderrAndInTheLog) {
  const std::vector<std::string> words = {"mivra", "--minlen", "5"};
  const struct {
    time_t elapsed;
    const char *shown;
  } cases[] = {{0, "0s"}, {5, "5.000s"}, {10, "00:10"}};
  for (const auto &c : cases) {
    std::string log_path = MakeTempDir() + "/run.log";
    ParseOptionsForTest(words);
    ControlledClock clock(c.elapsed);
    // The log is opened inside the death-test child, so only that process writes the file. The
    // parent then checks "before", a blank line, the date, the echoed words, the elapsed time and
    // the fatal block.
    EXPECT_EXIT(
        {
          SetLogStream(CreateStdioFile(log_path));
          Log("before\n");
          Die("bad value %d in %s", 7, "x.fa");
        },
        ::testing::ExitedWithCode(1),
        Exactly(FatalStderrText(words, "bad value 7 in x.fa")));
    EXPECT_EQ(ReadFile(log_path),
              "before\n\n" + clock.DateLine() + "mivra --minlen 5\n" +
                  "Elapsed time: " + c.shown +
                  "\n\n---Fatal error---\nbad value 7 in x.fa\n");
  }
}

// With no words parsed, the echoed command line is empty, so the report opens with bare newlines.
TEST_F(FatalDeathTest, DieBeforeParsingEchoesABareNewline) {
  ParseOptionsForTest({});
  EXPECT_EXIT(Die("early"), ::testing::ExitedWithCode(1),
              Exactly("\n\n---Fatal error---\nearly\n"));
}

// Once a fatal report has started, a second Die ends the process silently.
TEST_F(FatalDeathTest, NestedDieExitsAtOnce) {
  ParseOptionsForTest({"mivra"});
  // The exit handler throws the status, so the first Die returns control here after writing its
  // report. The second Die, with a report already started, exits with 1 and adds nothing, so
  // stderr holds only "first".
  EXPECT_EXIT(
      {
        SetExitHandler([](int status) { throw status; });
        try {
          Die("first");
        } catch (int) {
        }
        SetExitHandler(nullptr);
        Die("second");
      },
      ::testing::ExitedWithCode(1),
      Exactly(FatalStderrText({"mivra"}, "first")));
}

// Inside a trap, Die and assertions throw their message and report
// nothing; reported later, the message gives exactly Die's report, and the
// prelude (which stops worker threads) runs before anything is written.
TEST_F(FatalDeathTest, TrappedFatalIsReportedLaterAsDieWouldReportIt) {
  ParseOptionsForTest({"mivra"});
  // Pass 0 traps Die's message and pass 1 traps a failed asserta_module, whose message starts
  // "mod(". Exit code 9 marks a trap left active or wrong captures, and that fails the expected
  // exit code of 1.
  EXPECT_EXIT(
      {
        std::vector<DeferredFatal> caught;
        for (int i = 0; i < 2; ++i) {
          try {
            FatalTrap trap;
            if (i == 0) Die("too long LA=%u", 12u);
            asserta_module("mod", i == 0);
          } catch (const DeferredFatal &fatal) {
            caught.push_back(fatal);
          }
        }
        if (FatalTrapActive() || caught.size() != 2 ||
            caught[1].Message.find("mod(") != 0)
          ExitProcess(9);
        SetFatalPrelude([] { fputs("prelude", stderr); });
        ReportDeferredFatal(caught[0]);
      },
      ::testing::ExitedWithCode(1),
      Exactly("prelude" + FatalStderrText({"mivra"}, "too long LA=12")));
}

// A handler that returns does not cancel the exit: the process still ends with status 3 and writes
// nothing.
TEST_F(FatalDeathTest, ExitHandlerThatReturnsFallsThroughToExit) {
  EXPECT_EXIT(
      {
        SetExitHandler([](int) {});
        ExitProcess(3);
      },
      ::testing::ExitedWithCode(3), "");
}

// Plain asserta reports under module "myutils". The regex accepts any line number and escapes the
// condition's "+".
TEST_F(FatalDeathTest, AssertionNamesModuleLineAndCondition) {
  ParseOptionsForTest({"mivra"});
  int two = 2;
  EXPECT_EXIT(asserta(two + 2 == 5), ::testing::ExitedWithCode(1),
              "\n---Fatal error---\nmyutils\\([0-9]+\\) assert failed: "
              "two \\+ 2 == 5\n$");
  EXPECT_EXIT(asserta_module("seqdb", two < 0), ::testing::ExitedWithCode(1),
              "\nseqdb\\([0-9]+\\) assert failed: two < 0\n$");
}

// A command-line error prints no fatal-error banner. It prints the message between "Invalid
// command line" and the pointer to --help.
TEST_F(FatalDeathTest, CmdLineErrorReport) {
  EXPECT_EXIT(CmdLineError("Option --%s is invalid", "x"),
              ::testing::ExitedWithCode(1),
              Exactly("\nInvalid command line\nOption --x is invalid\n"
                      "For list of command-line options use --help.\n\n"));
}

// A warning is written as a newline, then "WARNING: " and the message, to stderr and to the open
// log alike.
TEST(Warning, GoesToStderrAndLogAndTheRunContinues) {
  std::string log_path = MakeTempDir() + "/run.log";
  {
    ScopedLog log(log_path);
    testing::internal::CaptureStderr();
    Warning("odd label %s", "sp1");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nWARNING: odd label sp1\n");
  }
  EXPECT_EQ(ReadFile(log_path), "\nWARNING: odd label sp1\n");

  // Without a log only standard error gets it; Log itself writes nothing.
  testing::internal::CaptureStderr();
  // The ScopedLog above has closed and cleared the log stream, so this Log call has nowhere to
  // write.
  Log("nowhere\n");
  Warning("again");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nWARNING: again\n");
}

// Worked example: a 70000-character message comes out as 63999 characters, and the run continues.
TEST(Warning, LongMessagesAreCutAt63999Characters) {
  testing::internal::CaptureStderr();
  Warning("%s", std::string(70000, 'a').c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\nWARNING: " + std::string(63999, 'a') + "\n");
}

// 3661 seconds is one hour, one minute and one second, so the log shows "01:01:01". The expected
// peak memory is read before the log is written.
TEST(LogFinished, WritesDateElapsedTimeAndPeakMemory) {
  std::string log_path = MakeTempDir() + "/run.log";
  ControlledClock clock(3661);
  std::string peak = BytesToStr(GetPeakMemUseBytes());
  {
    ScopedLog log(log_path);
    LogFinished();
  }
  EXPECT_EQ(ReadFile(log_path), "\nFinished " + clock.DateLine() +
                                    "Elapsed time 01:01:01\nMax memory " +
                                    peak + "\n");
}

TEST(LogStart, StartBlockAndOptionListing) {
  std::string log_path = MakeTempDir() + "/run.log";
  ControlledClock clock(0);
  std::vector<std::string> words = {
      "mivra",     "--logopts", "--log",         log_path,
      "--minlen",  "5",         "--mivra_divhi", "3.4028234663852886e+38",
      "--notrace", "-q"};
  // argv points into the mutable strings of `words`, because ParseCommandLine takes char pointers.
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(&w[0]);
  ParseCommandLine(int(argv.size()), argv.data());
  // Closing and clearing the stream, then resetting options, keeps later tests from writing into
  // this file.
  CloseStdioFile(GetLogStream());
  SetLogStream(nullptr);
  util_test::ResetOptions();

  // The options are listed one per line in name order. mivra_divhi, given the largest float, is
  // listed as "*", and -q shows as "quiet = yes".
  std::string expected = "mivra --logopts --log " + log_path +
                         " --minlen 5 --mivra_divhi 3.4028234663852886e+38"
                         " --notrace -q\n"
                         "Started " +
                         clock.DateLine() + "Version 1.0.exported\n\n";
  expected +=
      "accout = \n"
      "compilerinfo = no\n"
      "flank = 10\n"
      "help = no\n"
      "input = \n"
      "k = 10\n"
      "log = " +
      log_path +
      "\n"
      "logmemgrows = off\n"
      "logopts = yes\n"
      "match = 1\n"
      "maxlen = 10000\n"
      "minlen = 5\n"
      "mismatch = -2\n"
      "mivra_abfactor = 1e-08\n"
      "mivra_abnoisepct = 0\n"
      "mivra_acc = 4294967295\n"
      "mivra_chab = 0\n"
      "mivra_divhi = *\n"
      "mivra_divlo = 0\n"
      "mivra_expab = 0\n"
      "mivra_iters = 10\n"
      "mivra_maxm = 4294967295\n"
      "mivra_minm = 0\n"
      "mivra_nperiter = 256\n"
      "output = \n"
      "quiet = yes\n"
      "randseed = 0\n"
      "svnmods = no\n"
      "trace = off\n"
      "trunclabels = off\n"
      "verbose = off\n"
      "version = no\n";
  EXPECT_EQ(ReadFile(log_path), expected);
}

}  // namespace
