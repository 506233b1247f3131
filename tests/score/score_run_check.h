// The shared check of a --score command line run through the binary in a
// folder of fixtures: a refused one ends with its message and leaves no
// output and no score table; an accepted one prints its heading line and
// writes the table, whose "all" line the caller compares.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_files.h"

namespace truth_test {

// Runs `args` in `dir`, adding --scoreout <name>.score.tsv to a --score
// line. Returns the table's "all" line with its '\n', or "" when the run was
// refused (as `status` 1 expects) or failed a check.
inline std::string RunScoreCase(const std::string &dir, const std::string &name,
                                std::vector<std::string> args, int status,
                                const std::string &text) {
  const std::string scoreout = name + ".score.tsv";
  if (args[0] == "--score") args.insert(args.end(), {"--scoreout", scoreout});
  const testing_support::RunResult run = testing_support::RunMivra(args, dir);
  EXPECT_EQ(run.status, status) << run.err;
  if (run.status != status) return "";
  if (status != 0) {
    const std::string ending = "\n---Fatal error---\n" + text + "\n";
    EXPECT_GE(run.err.size(), ending.size()) << run.err;
    if (run.err.size() >= ending.size()) {
      EXPECT_EQ(run.err.substr(run.err.size() - ending.size()), ending);
    }
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(testing_support::FileExists(dir + "/" + scoreout));
    return "";
  }
  if (!text.empty()) {
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), text);
  }
  const std::string table = testing_support::ReadFile(dir + "/" + scoreout);
  const size_t all = table.find("\nall\tall\t");
  EXPECT_NE(all, std::string::npos) << table;
  if (all == std::string::npos) return "";
  return table.substr(all + 1, table.find('\n', all + 1) - all);
}

}  // namespace truth_test
