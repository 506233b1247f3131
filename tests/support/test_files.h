// Small helpers shared by the tests: temporary folders, whole-file reads and
// writes, and running the real binary.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// A new empty folder below $MIVRA_TEST_TMP (or /tmp), unique per call.
std::string MakeTempDir();

void WriteFile(const std::string &path, const std::string &content);
std::string ReadFile(const std::string &path);
bool FileExists(const std::string &path);

// Whether vsearch, which many tests run our files through, is installed
// (tests that need it skip without it).
bool HaveVsearch();

// Path of a bundled data file, e.g. DataPath("species-12.fa").
std::string DataPath(const std::string &name);

// Status of a run that was still going at its deadline (it is killed).
constexpr int kHungStatus = -2;

struct RunResult {
  int status = -1;  // exit status, 128 + signal number, or kHungStatus
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the mivra binary with `args` (not including the program name) in the
// folder `cwd` (empty: the current one), capturing both output streams.
// With a deadline in seconds (0: none), a run still going then is killed.
// With `stdin_path`, the bytes of that file reach standard input through a
// pipe (a stream that cannot seek, as from "cat file |"); else standard
// input is inherited.
RunResult RunMivra(const std::vector<std::string> &args,
                   const std::string &cwd = "", unsigned deadline_secs = 0,
                   const std::string &stdin_path = "");

}  // namespace testing_support
