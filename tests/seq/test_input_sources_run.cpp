// Whole runs of the real binary on one species file handed over in
// different ways: gzip-compressed by the real gzip program (one member or
// two), piped into standard input plain or compressed. Every way must give
// the files the plain file gives; damaged gzip data ends the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_files.h"

using namespace testing_support;

namespace {

const std::vector<std::string> kRunOptions = {
    "--output", "output.fa", "--accout", "accout.fa", "--log", "run.log",
    "--quiet", "--mivra_iters", "2", "--mivra_nperiter", "30",
    "--mivra_divlo", "80", "--mivra_divhi", "97"};

// The log without what differs between two runs of the same input: the
// command line and the clock and memory figures.
std::string MaskLog(const std::string &log) {
  std::istringstream in(log);
  std::string out, line;
  for (bool first = true; std::getline(in, line); first = false) {
    if (first) continue;
    for (const char *key : {"Started ", "Finished ", "Elapsed time ", "Max memory "})
      if (line.compare(0, std::string(key).size(), key) == 0) line = key;
    out += line + "\n";
  }
  return out;
}

struct RunFiles {
  int status = -1;
  std::string err, output, accout, log;
};

RunFiles RunWithInput(const std::string &dir, const std::string &input,
                      const std::string &stdin_path = "") {
  std::vector<std::string> args = {"--input", input};
  args.insert(args.end(), kRunOptions.begin(), kRunOptions.end());
  const RunResult r = RunMivra(args, dir, 0, stdin_path);
  RunFiles files;
  files.status = r.status;
  files.err = r.err;
  if (r.status != 0) return files;
  files.output = ReadFile(dir + "/output.fa");
  files.accout = ReadFile(dir + "/accout.fa");
  files.log = MaskLog(ReadFile(dir + "/run.log"));
  return files;
}

// Writes `bytes` into the FIFO at `path` once a reader has opened it, giving
// up after `wait_secs` without one (the run then failed before opening it).
void FeedFifo(const std::string &path, const std::string &bytes,
              unsigned wait_secs) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(wait_secs);
  int fd = -1;
  while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
    if (errno != ENXIO || std::chrono::steady_clock::now() > deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  close(fd);
}

// Runs the real gzip program: `gzip -c` of each file into one output,
// one member per file.
void GzipFiles(const std::vector<std::string> &inputs, const std::string &out) {
  std::string command = "gzip -c";
  for (const std::string &in : inputs) command += " '" + in + "'";
  ASSERT_EQ(0, system((command + " > '" + out + "'").c_str())) << command;
}

class InputSourcesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    text_ = ReadFile(DataPath("species-12.fa"));
    plain_ = dir_ + "/in.fa";
    WriteFile(plain_, text_);
    GzipFiles({plain_}, dir_ + "/in.fa.gz");
    // Two members split inside a record.
    const size_t half = text_.size() / 2 + 7;
    WriteFile(dir_ + "/a", text_.substr(0, half));
    WriteFile(dir_ + "/b", text_.substr(half));
    GzipFiles({dir_ + "/a", dir_ + "/b"}, dir_ + "/two.gz");
  }

  std::string RunDir() const { return MakeTempDir(); }

  std::string dir_, text_, plain_;
};

TEST_F(InputSourcesRun, EveryWayGivesTheFilesOfThePlainFile) {
  const RunFiles expected = RunWithInput(RunDir(), plain_);
  ASSERT_EQ(0, expected.status) << expected.err;
  ASSERT_FALSE(expected.output.empty());
  ASSERT_FALSE(expected.accout.empty());
  struct Case {
    const char *what;
    std::string input;       // --input
    std::string stdin_path;  // piped into standard input
  };
  const std::vector<Case> cases = {
      {"gzip file", dir_ + "/in.fa.gz", ""},
      {"gzip with two members", dir_ + "/two.gz", ""},
      {"plain through a pipe", "/dev/stdin", plain_},
      {"gzip through a pipe", "/dev/stdin", dir_ + "/two.gz"},
  };
  for (const Case &c : cases) {
    const RunFiles got = RunWithInput(RunDir(), c.input, c.stdin_path);
    ASSERT_EQ(0, got.status) << c.what << "\n" << got.err;
    EXPECT_EQ(expected.output, got.output) << c.what;
    EXPECT_EQ(expected.accout, got.accout) << c.what;
    EXPECT_EQ(expected.log, got.log) << c.what;
  }
}

// A named pipe reads like any other pipe.
TEST_F(InputSourcesRun, AFifoGivesTheFilesOfThePlainFile) {
  const RunFiles expected = RunWithInput(RunDir(), plain_);
  ASSERT_EQ(0, expected.status) << expected.err;
  const std::string fifo = dir_ + "/in.fifo";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  std::thread writer(FeedFifo, fifo, ReadFile(dir_ + "/two.gz"), 60u);
  const RunFiles got = RunWithInput(RunDir(), fifo);
  writer.join();
  ASSERT_EQ(0, got.status) << got.err;
  EXPECT_EQ(expected.output, got.output);
  EXPECT_EQ(expected.accout, got.accout);
  EXPECT_EQ(expected.log, got.log);
}

TEST_F(InputSourcesRun, DamagedGzipEndsTheRunNamingTheFile) {
  const std::string gz = ReadFile(dir_ + "/in.fa.gz");
  struct Case {
    const char *what;
    std::string bytes;
    std::string stdin_path;
  };
  std::string changed = gz;
  changed[gz.size() - 6] = char(changed[gz.size() - 6] ^ 1);  // checksum
  WriteFile(dir_ + "/cut.gz", gz.substr(0, gz.size() / 2));
  const std::vector<Case> cases = {
      {"truncated file", gz.substr(0, gz.size() / 2), ""},
      {"checksum changed", changed, ""},
      {"truncated through a pipe", "", dir_ + "/cut.gz"},
  };
  for (const Case &c : cases) {
    const std::string run_dir = RunDir();
    std::string input = "/dev/stdin";
    if (c.stdin_path.empty()) {
      input = "bad.fa.gz";
      WriteFile(run_dir + "/" + input, c.bytes);
    }
    const RunFiles got = RunWithInput(run_dir, input, c.stdin_path);
    EXPECT_EQ(1, got.status) << c.what;
    const std::string tail =
        "\n---Fatal error---\nCorrupt or truncated gzip data in " + input + "\n";
    ASSERT_GE(got.err.size(), tail.size()) << c.what << "\n" << got.err;
    EXPECT_EQ(tail, got.err.substr(got.err.size() - tail.size())) << c.what;
  }
}

}  // namespace
