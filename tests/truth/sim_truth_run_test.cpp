// The truth table and the sequencing run of a simulation, through the real
// binary: every row is checked against the FASTA files it describes, and
// every chimera re-derived from its segments and the species file; the
// reads against the dereplicated file; the simulation's own files are the
// same with and without these options; bad values are refused before any
// file exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "plain_truth.h"
#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using plain_truth::AbField;
using plain_truth::SplitOn;
using plain_truth::Upper;
using testing_support::DataPath;
using testing_support::FastaRecord;
using testing_support::FileExists;
using testing_support::ParseFasta;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;

constexpr unsigned kDepth = 20000;

// A small run with chimeras in both files: species-12, three iterations of
// twenty, an accept window that catches some.
std::vector<std::string> RunArgs(const std::vector<std::string> &more) {
  std::vector<std::string> args = {
      "--input", DataPath("species-12.fa"), "--output", "out.fa", "--accout",
      "acc.fa", "--log", "run.log", "--quiet", "--mivra_iters", "3",
      "--mivra_nperiter", "20", "--mivra_divlo", "80", "--mivra_divhi", "97"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

const std::vector<std::string> kReadOptions = {
    "--truthout", "truth.tsv", "--depth", std::to_string(kDepth),
    "--derepout", "derep.fa", "--chimera_share", "0.1"};

std::string Dir(const std::string &dir, const std::string &name) {
  return dir + "/" + name;
}

// "%.3f" of a number written with one decimal in a label.
std::string ThreeDecimals(const std::string &text) {
  char out[32];
  snprintf(out, sizeof out, "%.3f", strtod(text.c_str(), nullptr));
  return out;
}

// What a chimera's label says, re-derived letter by letter from the species.
struct Derived {
  std::string segs, parents, breakpoints, sequence, top, top_identity;
  unsigned segments = 0;
};

Derived DeriveChimera(const std::string &label,
                      const std::vector<FastaRecord> &species) {
  Derived d;
  std::vector<std::string> parents;
  for (const std::string &field : SplitOn(label, '/')) {
    unsigned sp = 0, lo = 0, hi = 0;
    char tail = 0;
    if (field.rfind("top=", 0) == 0) {
      const size_t colon = field.find(':');
      d.top = field.substr(4, colon - 4);
      d.top_identity = ThreeDecimals(field.substr(colon + 1));
    } else if (sscanf(field.c_str(), "sp%u:%u-%u%c", &sp, &lo, &hi, &tail) ==
               3) {
      if (d.segments++ > 0) {
        d.segs += "/";
        d.breakpoints += (d.breakpoints.empty() ? "" : ",") +
                         std::to_string(d.sequence.size());
      }
      d.segs += field;
      d.sequence += Upper(species.at(sp).Seq.substr(lo, hi - lo + 1));
      const std::string name = "sp" + std::to_string(sp);
      if (std::find(parents.begin(), parents.end(), name) == parents.end())
        parents.push_back(name);
    }
  }
  for (const std::string &p : parents)
    d.parents += (d.parents.empty() ? "" : ",") + p;
  return d;
}

void CheckSpeciesRow(const plain_truth::Row &row, unsigned index) {
  const std::string name = "sp" + std::to_string(index);
  EXPECT_EQ(row.at("kind"), "species");
  EXPECT_EQ(row.at("iteration"), "NA");
  EXPECT_EQ(row.at("segments"), "1");
  EXPECT_EQ(row.at("segs"),
            name + ":0-" + std::to_string(row.at("sequence").size() - 1));
  EXPECT_EQ(row.at("parents"), name);
  EXPECT_EQ(row.at("breakpoints"), "NA");
  EXPECT_EQ(row.at("top"), name);
  EXPECT_EQ(row.at("top_identity"), "100.000");
  EXPECT_EQ(row.at("parent_identity"), name + ":100.000");
}

void CheckChimeraRow(const plain_truth::Row &row,
                     const std::vector<FastaRecord> &species) {
  const Derived d = DeriveChimera(row.at("label"), species);
  EXPECT_EQ(row.at("kind"), "chimera");
  EXPECT_NE(row.at("iteration"), "NA");
  EXPECT_EQ(row.at("sequence"), d.sequence) << "segments give the letters";
  EXPECT_EQ(row.at("segs"), d.segs);
  EXPECT_EQ(row.at("segments"), std::to_string(d.segments));
  EXPECT_NE(row.at("label").find("/N=" + std::to_string(d.segments) + "/"),
            std::string::npos);
  EXPECT_EQ(row.at("parents"), d.parents);
  EXPECT_EQ(row.at("breakpoints"), d.breakpoints);
  EXPECT_EQ(row.at("top"), d.top);
  // Unrounded in the table; the label shows it with one decimal.
  char shown[32];
  snprintf(shown, sizeof shown, "%.1f", strtod(row.at("top_identity").c_str(), nullptr));
  EXPECT_EQ(ThreeDecimals(shown), d.top_identity) << row.at("top_identity");
  // One identity per parent, in order; the top one is the highest and
  // rounds to what the label shows.
  const std::vector<std::string> items = SplitOn(row.at("parent_identity"), ',');
  const std::vector<std::string> parents = SplitOn(d.parents, ',');
  ASSERT_EQ(items.size(), parents.size());
  double best = -1, top = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    const size_t colon = items[i].find(':');
    EXPECT_EQ(items[i].substr(0, colon), parents[i]);
    const double value = strtod(items[i].c_str() + colon + 1, nullptr);
    best = std::max(best, value);
    if (parents[i] == d.top) top = value;
  }
  EXPECT_EQ(top, best) << row.at("parent_identity");
  // The top parent's identity is the top identity.
  EXPECT_NEAR(top, strtod(row.at("top_identity").c_str(), nullptr), 0.0011);
}

// The abundance the run used: a species keeps the one of its input label
// (the label of --output says 1.0 when it was never a parent, else that
// abundance with one decimal); a chimera's label shows its own with three
// significant digits; accepted chimeras were never in the community.
void CheckSimAbundance(const plain_truth::Row &row, bool in_output,
                       const std::vector<FastaRecord> &species) {
  const std::string &text = row.at("sim_abundance");
  if (!in_output) {
    EXPECT_EQ(text, "NA");
    return;
  }
  const float used = strtof(text.c_str(), nullptr);
  char shown[32];
  if (row.at("kind") == "species") {
    const unsigned index = unsigned(std::stoul(row.at("index")));
    EXPECT_EQ(used, strtof(AbField(species.at(index).Label).c_str(), nullptr))
        << text;
    snprintf(shown, sizeof shown, "%.1f", double(used));
    EXPECT_TRUE(row.at("abundance") == shown || row.at("abundance") == "1.0")
        << row.at("abundance") << " " << text;
  } else {
    snprintf(shown, sizeof shown, "%.3g", double(used));
    EXPECT_EQ(row.at("abundance"), shown) << text;
  }
}

class SimTruthRun : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing_support::MakeTempDir(); }

  RunResult Run(const std::vector<std::string> &args,
                const std::string &dir = "") {
    return RunMivra(args, dir.empty() ? dir_ : dir);
  }
  std::string File(const std::string &name) const {
    return ReadFile(Dir(dir_, name));
  }

  std::string dir_;
};

// The sizes of a --derepout file by label: the reads of each sequence.
std::map<std::string, std::string> DerepSizes(const std::string &derep_fasta) {
  std::map<std::string, std::string> sizes;
  for (const FastaRecord &r : ParseFasta(derep_fasta)) {
    const size_t cut = r.Label.find(";size=");
    sizes[r.Label.substr(0, cut)] = r.Label.substr(cut + 6);
  }
  return sizes;
}

// The skew columns: a chimera read has its sequence's reads as --derepout
// counts them (every record with its letters), and its parents' the same
// way from their species rows; an accepted one (not read) simulated
// abundances, its own within the rounding of its label's ab=. The skew is
// the least parent over the chimera, NA for a chimera without a read.
// Returns how many chimeras read share their letters with another record.
unsigned CheckSkewColumns(const std::vector<plain_truth::Row> &rows,
                          size_t output_rows, const std::string &derep_fasta) {
  const std::map<std::string, std::string> derep_size = DerepSizes(derep_fasta);
  auto sequence_reads = [&](const plain_truth::Row &row) {
    return row.at("derep") == "NA" ? row.at("reads") : derep_size.at(row.at("derep"));
  };
  std::map<std::string, std::string> species_reads;
  for (size_t i = 0; i < output_rows; ++i)
    if (rows[i].at("kind") == "species") species_reads[rows[i].at("top")] = sequence_reads(rows[i]);
  unsigned with_skew = 0, shared = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const plain_truth::Row &row = rows[i];
    SCOPED_TRACE(row.at("key"));
    if (row.at("kind") == "species") {
      EXPECT_EQ(row.at("parent_abundance") + row.at("chimera_abundance") + row.at("skew"),
                "NANANA");
      continue;
    }
    const std::vector<std::string> parents = SplitOn(row.at("parents"), ',');
    const std::vector<std::string> values = SplitOn(row.at("parent_abundance"), ',');
    EXPECT_EQ(values.size(), parents.size());
    if (values.size() != parents.size()) continue;
    for (size_t p = 0; p < parents.size(); ++p) {
      EXPECT_EQ(values[p].substr(0, values[p].rfind(':')), parents[p]);
      if (i < output_rows) {
        EXPECT_EQ(values[p].substr(values[p].rfind(':') + 1), species_reads.at(parents[p]));
      }
    }
    if (i < output_rows) {
      EXPECT_EQ(row.at("chimera_abundance"), sequence_reads(row));
      shared += sequence_reads(row) != row.at("reads");
    } else {
      const double own = std::stod(row.at("chimera_abundance"));
      const double label = std::stod(AbField(row.at("label")));
      EXPECT_NEAR(own, label, label * 0.005) << "%.3g in the label";
    }
    const double skew = plain_truth::Skew(row);
    if (skew < 0) {
      EXPECT_EQ(row.at("skew"), "NA");
      EXPECT_EQ(row.at("reads"), "0");
      continue;
    }
    ++with_skew;
    char text[48];
    snprintf(text, sizeof text, "%.4f", skew);
    EXPECT_EQ(row.at("skew"), text);
  }
  EXPECT_GT(with_skew, 10u);
  return shared;
}

// A chimera made more than once is one sequence to a detector: its skew is
// over the reads of all its copies, as --derepout gives them, and there
// are such chimeras here.
TEST_F(SimTruthRun, SkewOfAChimeraMadeAgainCountsEveryCopy) {
  const RunResult run = Run({"--input", DataPath("species-12.fa"), "--output", "out.fa",
                             "--quiet", "--randseed", "3", "--depth", "100000",
                             "--chimera_share", "0.1", "--truthout", "truth.tsv",
                             "--derepout", "derep.fa"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<plain_truth::Row> rows = plain_truth::Parse(File("truth.tsv"));
  EXPECT_GT(CheckSkewColumns(rows, rows.size(), File("derep.fa")), 10u);
}

TEST_F(SimTruthRun, EveryRecordOfBothFilesHasItsRow) {
  const RunResult run = Run(RunArgs(kReadOptions));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<FastaRecord> species =
      ParseFasta(ReadFile(DataPath("species-12.fa")));
  const std::vector<FastaRecord> out = ParseFasta(File("out.fa"));
  const std::vector<FastaRecord> acc = ParseFasta(File("acc.fa"));
  const std::vector<plain_truth::Row> rows = plain_truth::Parse(File("truth.tsv"));
  ASSERT_GT(out.size(), species.size());
  ASSERT_GT(acc.size(), 0u);
  ASSERT_EQ(rows.size(), out.size() + acc.size());

  uint64_t read_total = 0, chimera_reads = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const plain_truth::Row &row = rows[i];
    const bool in_output = i < out.size();
    const unsigned index = unsigned(in_output ? i : i - out.size());
    const FastaRecord &record = in_output ? out[index] : acc[index];
    const std::string file = in_output ? "output" : "accout";
    SCOPED_TRACE(file + ":" + std::to_string(index));
    EXPECT_EQ(row.at("#cells"), "23");
    EXPECT_EQ(row.at("key"), file + ":" + std::to_string(index));
    EXPECT_EQ(row.at("file"), file);
    EXPECT_EQ(row.at("index"), std::to_string(index));
    EXPECT_EQ(row.at("label"), record.Label);
    EXPECT_EQ(row.at("sequence"), Upper(record.Seq));
    EXPECT_EQ(row.at("length"), std::to_string(record.Seq.size()));
    EXPECT_EQ(row.at("abundance"), AbField(record.Label));
    if (in_output && index < species.size())
      CheckSpeciesRow(row, index);
    else
      CheckChimeraRow(row, species);
    CheckSimAbundance(row, in_output, species);
    if (!in_output) {
      EXPECT_EQ(row.at("reads"), "NA") << "accepted chimeras are not read";
      EXPECT_EQ(row.at("derep"), "NA");
      continue;
    }
    const uint64_t reads = std::stoull(row.at("reads"));
    read_total += reads;
    if (index >= species.size()) chimera_reads += reads;
    EXPECT_EQ(row.at("derep") == "NA", reads == 0);
  }
  EXPECT_EQ(read_total, kDepth);
  CheckSkewColumns(rows, out.size(), File("derep.fa"));
  // The expected share is 0.1; the binomial spread at this depth is 0.002.
  EXPECT_NEAR(double(chimera_reads) / kDepth, 0.1, 0.01);

  // Each dereplicated record holds the reads of the rows that went into it,
  // all of its letters, and the file is sorted by decreasing size.
  std::map<std::string, uint64_t> size_of;
  std::map<std::string, std::string> letters_of;
  for (size_t i = 0; i < out.size(); ++i) {
    if (rows[i].at("derep") == "NA") continue;
    size_of[rows[i].at("derep")] += std::stoull(rows[i].at("reads"));
    letters_of[rows[i].at("derep")] = rows[i].at("sequence");
  }
  const std::vector<FastaRecord> derep = ParseFasta(File("derep.fa"));
  ASSERT_EQ(derep.size(), size_of.size());
  uint64_t previous = UINT64_MAX;
  for (const FastaRecord &r : derep) {
    const size_t cut = r.Label.find(";size=");
    ASSERT_NE(cut, std::string::npos) << r.Label;
    const std::string label = r.Label.substr(0, cut);
    const uint64_t size = std::stoull(r.Label.substr(cut + 6));
    EXPECT_EQ(size, size_of[label]) << label;
    EXPECT_EQ(Upper(r.Seq), letters_of[label]) << label;
    EXPECT_LE(size, previous);
    previous = size;
  }
}

// --read_accepted: the simulation's own files do not move; the accepted
// chimeras are read after the community's records, their rows get reads and
// derep labels, and the chimeras, accepted ones included, expect the share.
TEST_F(SimTruthRun, AcceptedChimerasAreReadWithReadAccepted) {
  const std::string plain = testing_support::MakeTempDir();
  const RunResult without = Run(RunArgs({}), plain);
  std::vector<std::string> more = kReadOptions;
  more.push_back("--read_accepted");
  const RunResult with = Run(RunArgs(more));
  ASSERT_EQ(without.status, 0) << without.err;
  ASSERT_EQ(with.status, 0) << with.err;
  for (const char *name : {"out.fa", "acc.fa"})
    EXPECT_EQ(File(name), ReadFile(Dir(plain, name))) << name;
  // The log's first line is the command line, which differs.
  auto body = [](const std::string &log) {
    return testing_support::LogWithoutTimes(log.substr(log.find('\n') + 1));
  };
  EXPECT_EQ(body(File("run.log")), body(ReadFile(Dir(plain, "run.log"))));

  const std::vector<plain_truth::Row> rows = plain_truth::Parse(File("truth.tsv"));
  const size_t species = ParseFasta(ReadFile(DataPath("species-12.fa"))).size();
  uint64_t total = 0, chimera_reads = 0, accepted_reads = 0;
  std::map<std::string, uint64_t> size_of;
  for (size_t i = 0; i < rows.size(); ++i) {
    const plain_truth::Row &row = rows[i];
    SCOPED_TRACE(row.at("key"));
    ASSERT_NE(row.at("reads"), "NA");
    const uint64_t reads = std::stoull(row.at("reads"));
    total += reads;
    if (row.at("kind") == "chimera") chimera_reads += reads;
    if (row.at("file") == "accout") accepted_reads += reads;
    EXPECT_EQ(row.at("derep") == "NA", reads == 0);
    if (reads > 0) size_of[row.at("derep")] += reads;
  }
  EXPECT_LT(species, rows.size());
  EXPECT_EQ(total, kDepth);
  EXPECT_NEAR(double(chimera_reads) / kDepth, 0.1, 0.01);
  EXPECT_GT(accepted_reads, 0u);
  CheckSkewColumns(rows, rows.size(), File("derep.fa"));
  std::map<std::string, uint64_t> derep_sizes;
  for (const FastaRecord &r : ParseFasta(File("derep.fa"))) {
    const size_t cut = r.Label.find(";size=");
    derep_sizes[r.Label.substr(0, cut)] = std::stoull(r.Label.substr(cut + 6));
  }
  EXPECT_EQ(derep_sizes, size_of);
}

// The reads come from their own generator: the simulation's files do not
// move, and the new files are the same on a second run.
TEST_F(SimTruthRun, SimulationFilesAreTheSameWithAndWithoutReads) {
  const std::string plain = testing_support::MakeTempDir();
  const std::string again = testing_support::MakeTempDir();
  const RunResult without = Run(RunArgs({}), plain);
  const RunResult with = Run(RunArgs(kReadOptions));
  const RunResult repeat = Run(RunArgs(kReadOptions), again);
  ASSERT_EQ(without.status, 0) << without.err;
  ASSERT_EQ(with.status, 0) << with.err;
  ASSERT_EQ(repeat.status, 0) << repeat.err;
  EXPECT_EQ(with.out + with.err, without.out + without.err);
  for (const char *name : {"out.fa", "acc.fa"})
    EXPECT_EQ(File(name), ReadFile(Dir(plain, name))) << name;
  // The log's first line is the command line, which differs.
  auto body = [](const std::string &log) {
    return testing_support::LogWithoutTimes(log.substr(log.find('\n') + 1));
  };
  EXPECT_EQ(body(File("run.log")), body(ReadFile(Dir(plain, "run.log"))));
  for (const char *name : {"truth.tsv", "derep.fa", "run.log"})
    EXPECT_EQ(testing_support::LogWithoutTimes(File(name)),
              testing_support::LogWithoutTimes(ReadFile(Dir(again, name))))
        << name;
}

TEST_F(SimTruthRun, AcceptLimitStopWarnsAndDrawsNoReads) {
  const RunResult run = Run(RunArgs(
      {"--mivra_acc", "3", "--truthout", "truth.tsv", "--depth", "1000",
       "--derepout", "derep.fa"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("WARNING: The run stopped at the accept limit "
                         "(--mivra_acc) before the community was finished: "
                         "no reads drawn for --depth, --derepout left empty"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(File("out.fa"), "");
  EXPECT_EQ(File("derep.fa"), "");
  const std::vector<plain_truth::Row> rows = plain_truth::Parse(File("truth.tsv"));
  const std::vector<FastaRecord> acc = ParseFasta(File("acc.fa"));
  ASSERT_EQ(rows.size(), 3u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].at("key"), "accout:" + std::to_string(i));
    EXPECT_EQ(rows[i].at("label"), acc.at(i).Label);
    EXPECT_EQ(rows[i].at("reads"), "NA");
  }
}

// Without --output the table describes the accepted chimeras alone; share 0
// leaves every chimera unread; a share with no chimera to give it to warns.
TEST_F(SimTruthRun, RowsAndReadsFollowTheFilesAndTheShare) {
  RunResult run = Run({"--input", DataPath("species-12.fa"), "--accout",
                       "acc.fa", "--truthout", "truth.tsv", "--quiet",
                       "--mivra_iters", "2", "--mivra_nperiter", "10",
                       "--mivra_divlo", "80", "--mivra_divhi", "97"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<plain_truth::Row> rows = plain_truth::Parse(File("truth.tsv"));
  EXPECT_EQ(rows.size(), ParseFasta(File("acc.fa")).size());
  for (const plain_truth::Row &row : rows) EXPECT_EQ(row.at("file"), "accout");

  run = Run(RunArgs({"--truthout", "truth.tsv", "--depth", "5000",
                     "--chimera_share", "0"}));
  ASSERT_EQ(run.status, 0) << run.err;
  rows = plain_truth::Parse(File("truth.tsv"));
  uint64_t species_reads = 0;
  for (const plain_truth::Row &row : rows) {
    if (row.at("file") != "output") continue;
    if (row.at("kind") == "species") {
      species_reads += std::stoull(row.at("reads"));
    } else {
      EXPECT_EQ(row.at("reads"), "0");
    }
  }
  EXPECT_EQ(species_reads, 5000u);

  run = Run(RunArgs({"--mivra_iters", "0", "--derepout", "derep.fa",
                     "--depth", "5000", "--chimera_share", "0.2"}));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("WARNING: --chimera_share 0.2 cannot apply: the "
                         "community has no chimera; reads follow the "
                         "simulated abundances"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ParseFasta(File("derep.fa")).size(), 12u);
}

struct BadCase {
  const char *name;
  std::vector<std::string> args;  // after --input
  const char *message;
};

class SimTruthRefusal : public ::testing::TestWithParam<BadCase> {};

TEST_P(SimTruthRefusal, StopsBeforeAnyFileExists) {
  const BadCase &c = GetParam();
  const std::string dir = testing_support::MakeTempDir();
  std::vector<std::string> args = {"--input", DataPath("species-12.fa"),
                                   "--quiet"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const RunResult run = RunMivra(args, dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(std::string("---Fatal error---\n") + c.message + "\n"),
            std::string::npos)
      << run.err;
  for (const char *name : {"out.fa", "acc.fa", "truth.tsv", "derep.fa"})
    EXPECT_FALSE(FileExists(Dir(dir, name))) << name;
}

const BadCase kBadCases[] = {
    {"DepthZero",
     {"--output", "out.fa", "--truthout", "truth.tsv", "--depth", "0"},
     "--depth must be at least 1"},
    {"ShareOne",
     {"--output", "out.fa", "--derepout", "derep.fa", "--depth", "9",
      "--chimera_share", "1"},
     "--chimera_share must be at least 0 and below 1, not 1"},
    {"ShareNegative",
     {"--output", "out.fa", "--derepout", "derep.fa", "--depth", "9",
      "--chimera_share", "-0.5"},
     "--chimera_share must be at least 0 and below 1, not -0.5"},
    {"ShareWithoutDepth",
     {"--output", "out.fa", "--truthout", "truth.tsv", "--chimera_share",
      "0.1"},
     "--chimera_share needs --depth"},
    {"DerepWithoutDepth",
     {"--output", "out.fa", "--derepout", "derep.fa"},
     "--derepout needs --depth"},
    {"DepthWithoutOutput",
     {"--accout", "acc.fa", "--truthout", "truth.tsv", "--depth", "9"},
     "--depth needs --output: the reads are drawn from its records"},
    {"DepthWithNowhereToWrite",
     {"--output", "out.fa", "--accout", "acc.fa", "--depth", "9"},
     "--depth needs --derepout and/or --truthout to write the reads to"},
    {"ReadAcceptedWithoutReads",
     {"--output", "out.fa", "--accout", "acc.fa", "--read_accepted"},
     "--read_accepted needs reads (--depth)"},
    {"ReadAcceptedWithoutAccout",
     {"--output", "out.fa", "--truthout", "truth.tsv", "--depth", "9",
      "--read_accepted"},
     "--read_accepted needs --accout: the accepted chimeras read are its "
     "records"},
};

INSTANTIATE_TEST_SUITE_P(
    BadValues, SimTruthRefusal, ::testing::ValuesIn(kBadCases),
    [](const ::testing::TestParamInfo<BadCase> &info) {
      return std::string(info.param.name);
    });

}  // namespace
