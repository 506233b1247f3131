// --model_fold in a --samples run through the binary: the combined truth
// gets the model over all samples and the model within each row's sample,
// both checked against a recount from the combined --derepout file alone
// (its sizes and ;sample= fields), parents and joins included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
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

constexpr double kFold = 2;

std::vector<std::string> Split(const std::string &text, char by) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, by);) parts.push_back(part);
  return parts;
}

std::vector<std::string> SamplesRun(const std::string &dir, const std::string &truth) {
  return {"--input", DataPath("v4-200.fa"), "--output", dir + "/c.fa",
          "--truthout", dir + "/" + truth, "--derepout", dir + "/derep.fa",
          "--samples", "3", "--shared_pct", "60", "--depth", "8000",
          "--chimera_share", "0.2", "--mivra_iters", "2", "--mivra_nperiter",
          "48", "--randseed", "3", "--quiet"};
}

// Reads of each distinct sequence, per sample and (key "") pooled, from
// the dereplicated records ">label;sample=S;size=N".
using Abundances = std::map<std::string, std::map<std::string, double>>;

Abundances DerepAbundances(const std::string &path) {
  Abundances reads;
  std::string sample, letters;
  double size = 0;
  auto finish = [&]() {
    if (letters.empty()) return;
    reads[sample][letters] += size;
    reads[""][letters] += size;
    letters.clear();
  };
  for (const std::string &line : Split(ReadFile(path), '\n')) {
    if (line.empty() || line[0] != '>') {
      for (char c : line) letters += char(toupper(c));
      continue;
    }
    finish();
    const size_t at = line.find(";sample="), size_at = line.find(";size=");
    sample = line.substr(at + 8, size_at - at - 8);
    size = std::stod(line.substr(size_at + 6));
  }
  finish();
  return reads;
}

size_t CommonPrefix(const std::string &a, const std::string &b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

size_t CommonSuffix(const std::string &a, const std::string &b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n])
    ++n;
  return n;
}

// Whether two sequences more than kFold times as abundant rebuild `letters`
// exactly, every pair tried.
bool ExactByRecount(const std::string &letters,
                    const std::map<std::string, double> &reads) {
  const double own = reads.at(letters);
  size_t prefix = 0, suffix = 0;
  for (const auto &[parent, abundance] : reads) {
    if (!(abundance > kFold * own)) continue;
    prefix = std::max(prefix, CommonPrefix(letters, parent));
    suffix = std::max(suffix, CommonSuffix(letters, parent));
  }
  return prefix + suffix >= letters.size();
}

struct Row {
  std::vector<std::string> fields;
  const std::string &Letters() const { return fields[16]; }
  const std::string &Sample() const { return fields[23]; }
};

// Checks one model (three fields from `first`) of `row` among `reads`:
// its kind against the recount, and that its parents are rows of the
// table in `sample` (when not empty), more than kFold times as abundant,
// and for an exact model cover the sequence at the join.
void CheckModel(const Row &row, size_t first, const std::map<std::string, Row> &by_key,
                const std::map<std::string, double> &reads, const std::string &sample,
                std::map<std::string, unsigned> &kinds) {
  const std::string &model = row.fields[first];
  const std::string what = row.fields[0] + " (" + model + ")";
  ASSERT_TRUE(model == "exact" || model == "one_off" || model == "none") << what;
  ++kinds[model];
  EXPECT_EQ(model == "exact", ExactByRecount(row.Letters(), reads)) << what;
  if (model == "none") {
    EXPECT_EQ(row.fields[first + 1] + row.fields[first + 2], "NANA") << what;
    return;
  }
  const std::vector<std::string> parents = Split(row.fields[first + 1], ',');
  const std::vector<std::string> join = Split(row.fields[first + 2], '-');
  ASSERT_EQ(parents.size(), 2u) << what;
  ASSERT_EQ(join.size(), 2u) << what;
  const size_t low = std::stoul(join[0]), high = std::stoul(join[1]);
  EXPECT_LE(low, high) << what;
  const std::string &letters = row.Letters();
  for (size_t side = 0; side < 2; ++side) {
    const auto parent = by_key.find(parents[side]);
    ASSERT_NE(parent, by_key.end()) << what;
    if (!sample.empty()) {
      EXPECT_EQ(parent->second.Sample(), sample) << what;
    }
    const std::string &parent_letters = parent->second.Letters();
    EXPECT_GT(reads.at(parent_letters), kFold * reads.at(letters)) << what;
    if (model != "exact") continue;
    if (side == 0) {
      EXPECT_GE(CommonPrefix(letters, parent_letters), high) << what;
    } else {
      EXPECT_GE(CommonSuffix(letters, parent_letters), letters.size() - low) << what;
    }
  }
}

TEST(SampleModels, PooledAndWithinEachSampleAsTheDereplicatedRecordsGiveThem) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(RunMivra(SamplesRun(dir, "plain.tsv")).status, 0);
  std::vector<std::string> args = SamplesRun(dir, "models.tsv");
  args.insert(args.end(), {"--model_fold", "2"});
  const RunResult run = RunMivra(args);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> plain = Split(ReadFile(dir + "/plain.tsv"), '\n');
  const std::vector<std::string> models = Split(ReadFile(dir + "/models.tsv"), '\n');
  ASSERT_EQ(plain.size(), models.size());
  EXPECT_EQ(models[0], plain[0] +
                           "\tmodel\tmodel_parents\tmodel_join"
                           "\tsample_model\tsample_model_parents\tsample_model_join");
  std::vector<Row> rows;
  std::map<std::string, Row> by_key;
  for (size_t i = 1; i < models.size(); ++i) {
    // Every column before them as without --model_fold.
    ASSERT_EQ(models[i].compare(0, plain[i].size() + 1, plain[i] + "\t"), 0) << i;
    rows.push_back({Split(models[i], '\t')});
    ASSERT_EQ(rows.back().fields.size(), 30u) << models[i];
    by_key[rows.back().fields[0]] = rows.back();
  }
  // Read back (the six model columns left aside) as the table without them.
  EXPECT_EQ(truth::ReadTruthTable(dir + "/models.tsv"),
            truth::ReadTruthTable(dir + "/plain.tsv"));
  const Abundances reads = DerepAbundances(dir + "/derep.fa");
  ASSERT_EQ(reads.size(), 4u);  // three samples and the pool
  std::map<std::string, unsigned> pooled_kinds, sample_kinds;
  // A row has a model where its letters were read, by it or by another
  // record with them; "NA" elsewhere.
  for (const Row &row : rows) {
    const struct {
      size_t first;
      std::string sample;
      std::map<std::string, unsigned> &kinds;
    } scopes[] = {{24, "", pooled_kinds}, {27, row.Sample(), sample_kinds}};
    for (const auto &scope : scopes) {
      const std::map<std::string, double> &scope_reads = reads.at(scope.sample);
      if (scope_reads.count(row.Letters()) == 0) {
        EXPECT_EQ(row.fields[scope.first], "NA") << row.fields[0];
        continue;
      }
      CheckModel(row, scope.first, by_key, scope_reads, scope.sample, scope.kinds);
    }
  }
  // Enough of each to mean something; a sample's detector sees other
  // abundances than the pool's, so the two differ somewhere.
  EXPECT_GT(pooled_kinds["exact"], 20u);
  EXPECT_GT(sample_kinds["exact"], 20u);
  EXPECT_GT(sample_kinds["none"], 10u);
  EXPECT_NE(pooled_kinds, sample_kinds);
}

// The fields of each line of a TSV file, the header left out.
std::vector<std::vector<std::string>> TsvRows(const std::string &path) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string &line : Split(ReadFile(path), '\n'))
    rows.push_back(Split(line, '\t'));
  rows.erase(rows.begin());
  return rows;
}

// vsearch's calls on the combined records, scored by model: each sample's
// three lines follow the pooled ones, add up to its "sample" line, and
// hold the sequences the truth's sample_model column gives that sample.
TEST(SampleModels, EachSampleScoredByItsOwnModels) {
  if (!testing_support::HaveVsearch()) GTEST_SKIP() << "vsearch is not installed";
  const std::string dir = MakeTempDir();
  std::vector<std::string> args = SamplesRun(dir, "truth.tsv");
  args.insert(args.end(), {"--model_fold", "2"});
  ASSERT_EQ(RunMivra(args).status, 0);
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
  const std::vector<std::vector<std::string>> before = TsvRows(dir + "/plain.tsv");
  const std::vector<std::vector<std::string>> after = TsvRows(dir + "/split.tsv");
  const size_t samples = 3, pooled_model_lines = 3;
  ASSERT_EQ(after.size(), before.size() + pooled_model_lines + samples * 3);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
  // The sequences of each sample, by their model there.
  std::map<std::string, std::map<std::string, std::set<std::string>>> truth_units;
  for (const std::vector<std::string> &row : TsvRows(dir + "/truth.tsv"))
    if (row[15] != "NA") truth_units[row[23]][row[27]].insert(row[16]);
  auto count = [](const std::vector<std::string> &line, size_t column) {
    return std::stoul(line[column]);
  };
  const std::vector<std::string> kinds = {"exact", "one_off", "none"};
  for (size_t k = 0; k < samples; ++k) {
    const std::vector<std::string> &sample_line = before[before.size() - samples + k];
    ASSERT_EQ(sample_line[0], "sample");
    unsigned long sums[5] = {0, 0, 0, 0, 0};
    for (size_t m = 0; m < kinds.size(); ++m) {
      const std::vector<std::string> &line =
          after[before.size() + pooled_model_lines + k * 3 + m];
      EXPECT_EQ(line[0], "sample_model");
      EXPECT_EQ(line[1], sample_line[1] + ":" + kinds[m]);
      unsigned long units = 0;
      for (size_t column = 2; column < 7; ++column) {
        sums[column - 2] += count(line, column);
        units += count(line, column);
      }
      EXPECT_EQ(units, truth_units[sample_line[1]][kinds[m]].size()) << line[1];
    }
    for (size_t column = 2; column < 7; ++column)
      EXPECT_EQ(sums[column - 2], count(sample_line, column)) << sample_line[1];
  }
  EXPECT_GT(truth_units["S1"]["exact"].size(), 5u);
  EXPECT_GT(truth_units["S1"]["none"].size(), 5u);
}

TEST(SampleModels, WithoutTruthStopsWithOneLine) {
  const std::string dir = MakeTempDir();
  std::vector<std::string> args = SamplesRun(dir, "t.tsv");
  args.erase(args.begin() + 4, args.begin() + 6);  // --truthout
  args.insert(args.end(), {"--model_fold", "2"});
  const RunResult run = RunMivra(args);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("--model_fold in a simulation needs --truthout"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(FileExists(dir + "/c.fa"));
  EXPECT_FALSE(FileExists(dir + "/derep.fa"));
}

}  // namespace
