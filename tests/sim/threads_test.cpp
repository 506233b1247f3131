// Runs of the real binary at --threads 1, 2, 3 and 8 on bundled data give
// byte-identical files, logs (times masked), messages and exit statuses:
// the look-ahead must commit, count, stop and die exactly as the serial
// loop does, including at the accept limit, at the stuck-loop bound and at
// a fatal error met by a worker in mid-iteration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/community_check.h"
#include "support/log_mask.h"
#include "support/test_files.h"
#include "util/options.h"

namespace {

using namespace testing_support;

std::string ToFasta(const std::vector<FastaRecord> &records) {
  std::string text;
  for (const FastaRecord &r : records) text += ">" + r.Label + "\n" + r.Seq + "\n";
  return text;
}

std::string WholeFile(const char *name) { return ReadFile(DataPath(name)); }

std::string FirstRecords(const char *name, size_t n) {
  std::vector<FastaRecord> records = ParseFasta(ReadFile(DataPath(name)));
  records.resize(n);
  return ToFasta(records);
}

// Three copies of one short sequence: every candidate repeats a segment of
// another species, so nothing ever joins and the stuck-loop bound ends the
// run.
std::string IdenticalCommunity() {
  const std::string seq = ParseFasta(ReadFile(DataPath("v4-200.fa")))[0].Seq;
  return ToFasta({{"sp0/ab=10/name=A", seq},
                  {"sp1/ab=20/name=B", seq},
                  {"sp2/ab=30/name=C", seq}});
}

// species-12 and one species made of all twelve end to end three times
// (about 54,000 letters, beyond the aligner's 46,323), rarely drawn: the
// first candidate with a segment of it cannot be aligned, a fatal error met
// while scoring in mid-iteration.
std::string WithLongSpecies() {
  std::vector<FastaRecord> records = ParseFasta(ReadFile(DataPath("species-12.fa")));
  std::string joined;
  for (size_t i = 0; i < 36; ++i) joined += records[i % 12].Seq;
  records.push_back(FastaRecord{"sp12/ab=1/name=Long", joined});
  return ToFasta(records);
}

struct ThreadsCase {
  const char *Name;
  std::string (*Input)();
  std::vector<std::string> Options;
  int Status;
};

void PrintTo(const ThreadsCase &c, std::ostream *os) { *os << c.Name; }

const char *const kFiles[] = {"output.fa", "accout.fa", "run.log"};

struct RunFiles {
  RunResult Result;
  std::vector<std::string> Files;  // kFiles, the log masked
};

// The run's command line is echoed to the log and to fatal reports; the
// thread count is taken out of it there.
std::string WithoutThreads(std::string text, const std::string &n) {
  const std::string words = " --threads " + n;
  for (size_t at = text.find(words); at != std::string::npos;
       at = text.find(words, at))
    text.erase(at, words.size());
  return text;
}

RunFiles RunAt(const ThreadsCase &c, const std::string &input, unsigned n) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/in.fa", input);
  std::vector<std::string> args = {"--input", "in.fa",     "--output", "output.fa",
                                   "--accout", "accout.fa", "--log",    "run.log",
                                   "--quiet", "--threads", std::to_string(n)};
  args.insert(args.end(), c.Options.begin(), c.Options.end());
  RunFiles r;
  r.Result = RunMivra(args, dir, 300);
  r.Result.err = WithoutThreads(r.Result.err, std::to_string(n));
  for (const char *file : kFiles) {
    const std::string path = dir + "/" + file;
    std::string text = FileExists(path) ? ReadFile(path) : "(missing)";
    if (std::string(file) == "run.log")
      text = WithoutThreads(MaskRunLog(text), std::to_string(n));
    r.Files.push_back(text);
  }
  return r;
}

// The runs ask for more threads than this machine may have cores: the cap
// that keeps workers to the cores is lifted so that every count really runs.
class ThreadsRun : public ::testing::TestWithParam<ThreadsCase> {
 protected:
  void SetUp() override { setenv("MIVRA_THREADS_UNCAPPED", "1", 1); }
  void TearDown() override { unsetenv("MIVRA_THREADS_UNCAPPED"); }
};

TEST_P(ThreadsRun, SameBytesForEveryThreadCount) {
  const ThreadsCase &c = GetParam();
  const std::string input = c.Input();
  const RunFiles serial = RunAt(c, input, 1);
  ASSERT_EQ(serial.Result.status, c.Status) << serial.Result.err;
  for (unsigned n : {2u, 3u, 8u}) {
    const RunFiles threaded = RunAt(c, input, n);
    EXPECT_EQ(threaded.Result.status, serial.Result.status) << "threads " << n;
    EXPECT_EQ(threaded.Result.out, serial.Result.out) << "threads " << n;
    EXPECT_EQ(threaded.Result.err, serial.Result.err) << "threads " << n;
    for (size_t f = 0; f < serial.Files.size(); ++f)
      EXPECT_TRUE(threaded.Files[f] == serial.Files[f])
          << kFiles[f] << " differs at threads " << n;
  }
}

std::string Species12() { return WholeFile("species-12.fa"); }
std::string V4() { return WholeFile("v4-200.fa"); }
std::string Species100Part() { return FirstRecords("species-100.fa", 30); }

INSTANTIATE_TEST_SUITE_P(
    BundledData, ThreadsRun,
    ::testing::Values(
        ThreadsCase{"defaults", Species12, {"--mivra_iters", "3", "--mivra_nperiter", "30"}, 0},
        ThreadsCase{"window_acc_stop",
                    Species12,
                    {"--mivra_divlo", "80", "--mivra_divhi", "97", "--mivra_acc", "25"},
                    0},
        ThreadsCase{"nearly_all_accepted",
                    V4,
                    {"--mivra_divlo", "0", "--mivra_divhi", "99.5", "--mivra_iters", "2",
                     "--mivra_nperiter", "10"},
                    0},
        ThreadsCase{"noise_species100",
                    Species100Part,
                    {"--mivra_abnoisepct", "30", "--mivra_expab", "2", "--randseed", "5",
                     "--mivra_iters", "3", "--mivra_nperiter", "15", "--mivra_divlo", "85",
                     "--mivra_divhi", "98"},
                    0},
        ThreadsCase{"no_iterations", Species12, {"--mivra_iters", "0"}, 0},
        ThreadsCase{"no_chimeras", V4, {"--mivra_iters", "2", "--mivra_nperiter", "0"}, 0},
        ThreadsCase{"stuck_loop_bound",
                    IdenticalCommunity,
                    {"--mivra_iters", "2", "--mivra_nperiter", "5"},
                    1},
        ThreadsCase{"fatal_in_mid_iteration",
                    WithLongSpecies,
                    {"--maxlen", "60000", "--mivra_iters", "3", "--mivra_nperiter", "30"},
                    1}),
    [](const ::testing::TestParamInfo<ThreadsCase> &info) {
      return std::string(info.param.Name);
    });

}  // namespace
