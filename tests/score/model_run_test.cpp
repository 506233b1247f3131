// --model_fold through the real binary: the truth table's model columns
// come after every other, leave the rest byte for byte as without them and
// read back the same, and bad uses stop with one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "truth/truth_table.h"

namespace {

using testing_support::DataPath;
using testing_support::FileExists;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;

// Splits on newlines with getline, so a trailing newline adds no empty last element: "a\nb\n"
// gives {"a", "b"}.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Same seed, depth and input on every call, so two runs differ only in the flags added afterwards.
// BadUsesStopWithOneLine erases positions 4 to 9 by index (the --truthout, --depth and
// --chimera_share pairs), so reordering these arguments breaks that test.
std::vector<std::string> Simulation(const std::string &dir,
                                    const std::string &truth) {
  return {"--input", DataPath("species-100.fa"), "--output", dir + "/c.fa",
          "--truthout", dir + "/" + truth, "--depth", "20000",
          "--chimera_share", "0.2", "--mivra_iters", "2", "--mivra_nperiter",
          "64", "--randseed", "5", "--quiet"};
}

TEST(ModelColumns, AddedAfterEveryColumnAndReadBackAsWithout) {
  const std::string dir = MakeTempDir();
  // Writes the reference table; the second run repeats it with --model_fold 2 under another truth
  // name.
  ASSERT_EQ(RunMivra(Simulation(dir, "plain.tsv")).status, 0);
  std::vector<std::string> args = Simulation(dir, "models.tsv");
  args.insert(args.end(), {"--model_fold", "2"});
  ASSERT_EQ(RunMivra(args).status, 0);
  const std::vector<std::string> plain = Lines(ReadFile(dir + "/plain.tsv"));
  const std::vector<std::string> models = Lines(ReadFile(dir + "/models.tsv"));
  // Adding the model columns must add or drop no rows.
  ASSERT_EQ(plain.size(), models.size());
  EXPECT_EQ(models[0], plain[0] + "\tmodel\tmodel_parents\tmodel_join");
  size_t kinds[3] = {0, 0, 0};
  for (size_t i = 1; i < plain.size(); ++i) {
    // Every data row must begin with the plain row and a tab, so the earlier columns are byte for
    // byte unchanged.
    ASSERT_EQ(models[i].compare(0, plain[i].size() + 1, plain[i] + "\t"), 0) << i;
    // What follows that tab is the three model fields, read in order.
    std::istringstream extra(models[i].substr(plain[i].size() + 1));
    std::string model, parents, join;
    std::getline(extra, model, '\t');
    std::getline(extra, parents, '\t');
    std::getline(extra, join, '\t');
    // A row whose letters were not read has no model; one read, a kind;
    // a model, its two parents and a join.
    std::istringstream fields(plain[i]);
    std::string derep;
    // Sixteen getline calls leave derep holding the sixteenth column (index 15), the same derep
    // column the score test below reads as fields[15].
    for (int column = 0; column < 16; ++column) std::getline(fields, derep, '\t');
    const bool read = derep != "NA";
    // A found model names two comma-separated parents and a join written as a range with a hyphen.
    if (model == "exact" || model == "one_off") {
      EXPECT_NE(parents.find(','), std::string::npos) << models[i];
      EXPECT_NE(join.find('-'), std::string::npos) << models[i];
      // Slots: 0 exact, 1 one_off, 2 none.
      ++kinds[model == "exact" ? 0 : 1];
    } else {
      // "NA" is allowed only where the derep column is "NA"; a read row must say "none".
      EXPECT_TRUE(model == "none" || (model == "NA" && !read)) << models[i];
      // Both empty fields must be "NA", so together they read "NANA".
      EXPECT_EQ(parents + join, "NANA") << models[i];
      kinds[2] += model == "none";
    }
  }
  // The exact and none kinds must each occur often enough for the row checks to mean something;
  // one_off has no minimum.
  EXPECT_GT(kinds[0], 10u);
  EXPECT_GT(kinds[2], 10u);
  // Reading the table back ignores the model columns, so both files must parse to equal rows.
  EXPECT_EQ(truth::ReadTruthTable(dir + "/models.tsv"),
            truth::ReadTruthTable(dir + "/plain.tsv"));
}

TEST(ModelColumns, BadUsesStopWithOneLine) {
  const std::string dir = MakeTempDir();
  struct Case {
    std::vector<std::string> extra;
    bool with_truth;
    const char *message;
  };
  const Case cases[] = {
      {{"--model_fold", "0.5"}, true, "--model_fold must be a number of at least 1, not 0.5"},
      {{"--model_fold", "2"}, false, "--model_fold in a simulation needs --truthout"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> args = Simulation(dir, "t.tsv");
    if (!c.with_truth)  // neither --truthout nor --depth
      args.erase(args.begin() + 4, args.begin() + 10);
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const RunResult run = RunMivra(args);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Every case uses the same directory and file names, so a file left by an earlier case also
    // fails the later cases.
    EXPECT_FALSE(FileExists(dir + "/t.tsv"));
    EXPECT_FALSE(FileExists(dir + "/c.fa"));
  }
}

}  // namespace

namespace {

using testing_support::HaveVsearch;

// Counts the truth's own model column gives the chimeras the score read.
TEST(ModelScores, AppendedLinesAddUpAndAgreeWithTheTruthColumns) {
  if (!HaveVsearch()) GTEST_SKIP() << "vsearch is not installed";
  const std::string dir = MakeTempDir();
  std::vector<std::string> args = Simulation(dir, "truth.tsv");
  args.insert(args.end(), {"--derepout", dir + "/derep.fa", "--model_fold", "2"});
  ASSERT_EQ(RunMivra(args).status, 0);
  // Runs de novo chimera detection on the dereplicated output; stderr is discarded and only the
  // exit status is checked.
  ASSERT_EQ(std::system(("vsearch --uchime_denovo " + dir + "/derep.fa --uchimeout " +
                         dir + "/calls.tsv --quiet 2>/dev/null").c_str()),
            0);
  const std::vector<std::string> score = {"--score", dir + "/calls.tsv",
                                          "--truth", dir + "/truth.tsv"};
  std::vector<std::string> plain = score, split = score;
  plain.insert(plain.end(), {"--scoreout", dir + "/plain.tsv"});
  split.insert(split.end(), {"--scoreout", dir + "/split.tsv", "--model_fold", "2"});
  ASSERT_EQ(RunMivra(plain).status, 0);
  const RunResult run = RunMivra(split);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string before = ReadFile(dir + "/plain.tsv");
  const std::string after = ReadFile(dir + "/split.tsv");
  // The split output must start with the whole plain output; whatever follows is the model lines.
  ASSERT_EQ(after.compare(0, before.size(), before), 0);
  const std::vector<std::string> model_lines = Lines(after.substr(before.size()));
  ASSERT_EQ(model_lines.size(), 3u);
  // The three lines partition the "all" line.
  const auto counts = [](const std::string &line) {
    std::istringstream in(line);
    std::string scope, bin;
    std::vector<unsigned long> values(5);
    in >> scope >> bin;
    for (unsigned long &value : values) in >> value;
    return values;
  };
  std::vector<unsigned long> sum(5, 0);
  // Each prefix ends in a tab, so a bin name cannot match as the start of a longer one.
  const char *bins[] = {"model\texact\t", "model\tone_off\t", "model\tnone\t"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(model_lines[i].compare(0, strlen(bins[i]), bins[i]), 0);
    const std::vector<unsigned long> values = counts(model_lines[i]);
    for (size_t k = 0; k < 5; ++k) sum[k] += values[k];
  }
  EXPECT_EQ(sum, counts(Lines(before)[1]));
  // The findable chimeras: the dereplicated chimeras the truth marks.
  unsigned long chimeras = 0, findable = 0;
  for (const std::string &line : Lines(ReadFile(dir + "/truth.tsv"))) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    // Only the row whose label is its own derep is counted, so each dereplicated chimera counts
    // once.
    const bool representative = fields[15] == fields[17];  // derep == label
    if (fields[3] != "chimera" || !representative) continue;
    ++chimeras;
    // The model column is third from last, since the three model columns come after every other
    // column.
    findable += fields[fields.size() - 3] != "none";
  }
  EXPECT_GT(chimeras, 20u);
  // For example, 12 findable of 30 gives "12 of 30 chimeras findable de novo at fold 2 (".
  const std::string clause = std::to_string(findable) + " of " +
                             std::to_string(chimeras) +
                             " chimeras findable de novo at fold 2 (";
  EXPECT_NE(run.out.find(clause), std::string::npos) << clause << "\n" << run.out;

  // The sweep: at fold 2 the same as the model lines; fewer findable as
  // the fold grows; the sensitivity on all chimeras the same at each.
  std::vector<std::string> sweep = score;
  // Rows keep the order given, so rows[0] is fold 1, rows[1] fold 4 and rows[2] fold 2. The table
  // has a header plus three rows, hence size 4.
  sweep.insert(sweep.end(), {"--model_sweep", "1,4,2", "--sweepout", dir + "/sweep.tsv"});
  ASSERT_EQ(RunMivra(sweep).status, 0);
  const std::vector<std::string> table = Lines(ReadFile(dir + "/sweep.tsv"));
  ASSERT_EQ(table.size(), 4u);
  std::vector<std::vector<std::string>> rows;
  for (size_t i = 1; i < table.size(); ++i) {
    std::istringstream in(table[i]);
    rows.emplace_back();
    for (std::string field; std::getline(in, field, '\t');) rows.back().push_back(field);
  }
  const std::vector<unsigned long> exact = counts(model_lines[0]),
                                   one_off = counts(model_lines[1]);
  EXPECT_EQ(rows[2][0], "2");
  // Chimeras called Y or N: unsure calls count in none of the columns.
  EXPECT_EQ(rows[2][2], std::to_string(exact[0] + exact[2] + one_off[0] + one_off[2]));
  EXPECT_EQ(rows[2][4], std::to_string(exact[0] + one_off[0]));  // tp
  EXPECT_EQ(rows[2][5], std::to_string(exact[2] + one_off[2]));  // fn
  EXPECT_EQ(rows[2][9], std::to_string(exact[1]));  // fp on perfect fakes
  // Findable counts can only fall as the fold grows: fold 1 ≥ fold 2 ≥ fold 4.
  EXPECT_GE(std::stoul(rows[0][2]), std::stoul(rows[2][2]));
  EXPECT_GE(std::stoul(rows[2][2]), std::stoul(rows[1][2]));
  // Column 7 is the sensitivity on all chimeras, which must not depend on the fold.
  EXPECT_EQ(rows[0][7], rows[1][7]);
}

}  // namespace
