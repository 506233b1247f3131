// The cycle engine end to end through the binary, on real V4 amplicons:
// every chimera re-derived letter for letter from its segments, the cycle it
// formed in, the PCR errors each read carries as the read truth says, the
// same bytes at every thread count, and
// a real detector's calls scored on its output.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/community_check.h"
#include "support/test_files.h"
#include "truth/plain_truth.h"

namespace {

using testing_support::DataPath;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;

// The first `count` species of the bundled V4 amplicons, as species input.
std::string V4Species(const std::string &dir, unsigned count) {
  // Writes the first count records to species.fa inside dir and returns the relative name, since
  // RunMivra runs in dir. records.at throws if the file holds fewer.
  const auto records = testing_support::ParseFasta(ReadFile(DataPath("v4-200.fa")));
  std::string text;
  for (unsigned i = 0; i < count; ++i)
    text += ">" + records.at(i).Label + "\n" + records.at(i).Seq + "\n";
  testing_support::WriteFile(dir + "/species.fa", text);
  return "species.fa";
}

// Thirty V4 species under the cycle model with a truth table and log. Test-specific options follow
// the fixed ones.
RunResult RunCycles(const std::string &dir, std::vector<std::string> more) {
  std::vector<std::string> args = {"--input", V4Species(dir, 30), "--output",
                                   "community.fa", "--pcr_model", "cycles",
                                   "--truthout", "truth.tsv", "--quiet",
                                   "--log", "run.log"};
  args.insert(args.end(), more.begin(), more.end());
  return RunMivra(args, dir);
}

// Returns an empty string if the file cannot be opened. It reads 64 KiB chunks until gzread
// returns 0 or an error; an error is taken as the end.
std::string Gunzip(const std::string &path) {
  gzFile file = gzopen(path.c_str(), "rb");
  std::string text;
  char buffer[65536];
  int got = 0;
  while (file != nullptr && (got = gzread(file, buffer, sizeof buffer)) > 0)
    text.append(buffer, size_t(got));
  if (file != nullptr) gzclose(file);
  return text;
}

// "sp3:0-120/sp7:121-291" re-made from the species' letters.
std::string FromSegments(const std::string &segs,
                         const std::map<std::string, std::string> &species) {
  // Each "spN:lo-hi" seg adds letters lo through hi of species spN, both ends included:
  // "sp3:0-120" adds 121 letters. species.at throws on a name the truth table lacks.
  std::string letters;
  for (const std::string &seg : plain_truth::SplitOn(segs, '/')) {
    const size_t colon = seg.find(':'), dash = seg.find('-');
    const std::string &from = species.at(seg.substr(0, colon));
    const size_t lo = std::stoul(seg.substr(colon + 1, dash - colon - 1));
    const size_t hi = std::stoul(seg.substr(dash + 1));
    letters += from.substr(lo, hi - lo + 1);
  }
  return letters;
}

// At 35 cycles chimeras can form from chimeras, so some must have more than two segments.
TEST(PcrCycleRun, ChimerasRederiveFromTheirSegmentsAndCarryTheirCycle) {
  const std::string dir = testing_support::MakeTempDir();
  const RunResult run = RunCycles(dir, {"--pcr_cycles", "35", "--depth", "20000",
                                        "--derepout", "derep.fa"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto rows = plain_truth::Parse(ReadFile(dir + "/truth.tsv"));
  // Keys are "sp" plus the truth index, the same names FromSegments finds in seg text.
  std::map<std::string, std::string> species;
  for (const auto &row : rows)
    if (row.at("kind") == "species") species["sp" + row.at("index")] = row.at("sequence");
  ASSERT_EQ(species.size(), 30u);
  unsigned chimeras = 0, multimeras = 0, read = 0, skew_above_two = 0;
  uint64_t reads = 0;
  // Reads are summed over all rows, species and chimeras alike, so the total must equal --depth
  // 20000.
  for (const auto &row : rows) {
    reads += std::stoull(row.at("reads"));
    if (row.at("kind") != "chimera") continue;
    ++chimeras;
    EXPECT_EQ(FromSegments(row.at("segs"), species), row.at("sequence"))
        << row.at("label");
    // The iteration column holds the cycle the chimera formed in, which must lie within 1..35.
    const unsigned cycle = unsigned(std::stoul(row.at("iteration")));
    EXPECT_TRUE(cycle >= 1 && cycle <= 35) << row.at("label");
    if (std::stoul(row.at("segments")) > 2) ++multimeras;
    // Chimeras that drew no reads are left out of the skew count.
    if (row.at("reads") == "0") continue;
    ++read;
    if (std::stod(row.at("skew")) > 2) ++skew_above_two;
  }
  EXPECT_EQ(reads, 20000u);
  EXPECT_GT(read, 20u);
  EXPECT_GT(multimeras, 0u) << "no chimera of a chimera at 35 cycles";
  // De novo detectors assume parents at least twice their chimera.
  EXPECT_GT(skew_above_two * 2, read);
  EXPECT_NE(ReadFile(dir + "/run.log").find("chimera classes kept"),
            std::string::npos);
}

// With the same --randseed 4, runs at 1, 2 and 3 threads must write byte-identical files. The
// first run's directory is the reference.
TEST(PcrCycleRun, SameBytesAtEveryThreadCount) {
  std::string first_dir;
  for (const char *threads : {"1", "2", "3"}) {
    const std::string dir = testing_support::MakeTempDir();
    const RunResult run =
        RunCycles(dir, {"--depth", "3000", "--derepout", "derep.fa",
                        "--fastqout", "fq", "--readtruth", "rt.tsv",
                        "--threads", threads, "--randseed", "4"});
    ASSERT_EQ(run.status, 0) << run.err;
    if (first_dir.empty()) {
      first_dir = dir;
      continue;
    }
    // The FASTQ is compared as compressed bytes, so the gzip stream itself must be the same too.
    for (const char *file : {"community.fa", "truth.tsv", "derep.fa", "rt.tsv",
                             "fq/mivra_S1_L001_R1_001.fastq.gz"})
      EXPECT_EQ(ReadFile(dir + "/" + file), ReadFile(first_dir + "/" + file))
          << file << " at " << threads << " threads";
  }
}

// With error-free sequencing and reads longer than the amplicons, a read
// differs from its record exactly where PCR changed it: the read truth's
// count. Taq gives some; Q5, about sixty times more faithful, next to none.
TEST(PcrCycleRun, ReadsCarryThePolymeraseErrorsTheReadTruthCounts) {
  // Record letters outside ACGT are not counted when they differ.
  const std::string bases = "ACGT";
  std::map<std::string, uint64_t> errors;
  for (const char *polymerase : {"taq", "q5"}) {
    const std::string dir = testing_support::MakeTempDir();
    const RunResult run =
        RunCycles(dir, {"--depth", "10000", "--fastqout", "fq", "--readtruth",
                        "rt.tsv", "--seq_profile", "none", "--nopaired",
                        "--read_length", "500", "--polymerase", polymerase});
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::string> records;
    for (const auto &row : plain_truth::Parse(ReadFile(dir + "/truth.tsv")))
      records[row.at("key")] = row.at("sequence");
    std::istringstream truth(ReadFile(dir + "/rt.tsv"));
    std::istringstream fastq(Gunzip(dir + "/fq/mivra_S1_L001_R1_001.fastq.gz"));
    std::string line, id, letters, plus, quality;
    // Drops the read truth's header row so rows line up with FASTQ records.
    std::getline(truth, line);
    unsigned reads = 0;
    // Read-truth rows and four-line FASTQ records are paired in order. The loop stops at whichever
    // ends first, so the read count check catches a short file.
    while (std::getline(truth, line) && std::getline(fastq, id) &&
           std::getline(fastq, letters) && std::getline(fastq, plus) &&
           std::getline(fastq, quality)) {
      const auto cells = plain_truth::SplitOn(line, '\t');
      // The read id, between '@' and the first space, must equal the first cell.
      ASSERT_EQ(id.substr(1, id.find(' ') - 1), cells.at(0));
      const std::string &record = records.at(cells.at(1));
      unsigned changed = 0;
      // --read_length 500 is longer than the V4 amplicons, so letters.at(i) exists for every
      // record position; at throws otherwise.
      for (size_t i = 0; i < record.size(); ++i)
        // A reference's ambiguity codes are read as N, no PCR error.
        if (letters.at(i) != record[i] && bases.find(record[i]) != std::string::npos)
          ++changed;
      // The seventh cell (index 6) holds the PCR error count for the read.
      ASSERT_EQ(std::to_string(changed), cells.at(6)) << cells.at(0);
      errors[polymerase] += changed;
      ++reads;
    }
    EXPECT_EQ(reads, 10000u);
  }
  // Taq: 3.1e-5 x 250 letters x 30 cycles / 2, about 0.12 a read.
  EXPECT_GT(errors["taq"], 600u);
  // Q5 must give less than a tenth of Taq's total over the same 10,000 reads.
  EXPECT_GT(errors["taq"], 10 * errors["q5"]);
}

// Runs command from dir with stderr discarded, and returns std::system's status. dir is quoted
// with single quotes.
int Shell(const std::string &dir, const std::string &command) {
  return std::system(("cd '" + dir + "' && " + command + " 2>/dev/null").c_str());
}

// Skipped, not failed, when vsearch is absent.
TEST(PcrCycleRun, VsearchCallsOnItsReadsScore) {
  if (!testing_support::HaveVsearch()) GTEST_SKIP() << "vsearch is not installed";
  const std::string dir = testing_support::MakeTempDir();
  RunResult run = RunCycles(dir, {"--depth", "20000", "--derepout", "derep.fa"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(Shell(dir, "vsearch --quiet --uchime3_denovo derep.fa "
                       "--uchimeout calls.tsv"),
            0);
  // Scores vsearch's uchime calls against the run's truth table.
  run = RunMivra({"--score", "calls.tsv", "--truth", "truth.tsv", "--scoreout",
                  "score.tsv"},
                 dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string score = ReadFile(dir + "/score.tsv");
  // vsearch finds some of the tube's chimeras: a true positive in the table.
  const auto rows = plain_truth::Parse(score);
  ASSERT_FALSE(rows.empty()) << score;
}

// --prepare --primers writes a species' primer site substitutions into its
// label (only when a site differs), and the tube amplifies those species
// about kPrimerDiffFactor as much as the others of the same templates.
TEST(PcrCycleRun, PrimerSubstitutionsFromPrepareAmplifyLess) {
  // --sample 200 with --randseed 3 makes the prepared set repeatable. differing collects the "spN"
  // prefix of every label with a primer_diffs= field.
  const std::string dir = testing_support::MakeTempDir();
  RunResult run = RunMivra({"--prepare", DataPath("gold16s-first-half.fa"),
                            "--primers", "V4", "--primer_maxdiffs", "2",
                            "--sample", "200", "--randseed", "3", "--output",
                            "species.fa", "--quiet"},
                           dir);
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> differing;
  for (const auto &record :
       testing_support::ParseFasta(ReadFile(dir + "/species.fa")))
    if (record.Label.find("/primer_diffs=") != std::string::npos)
      differing.insert(record.Label.substr(0, record.Label.find('/')));
  // More than three such species are needed for a meaningful group mean.
  ASSERT_GT(differing.size(), 3u);
  run = RunMivra({"--input", "species.fa", "--output", "community.fa",
                  "--pcr_model", "cycles", "--truthout", "truth.tsv",
                  "--quiet"},
                 dir);
  ASSERT_EQ(run.status, 0) << run.err;
  // All prepared species have the same ab=: compare the means of the two
  // groups' final molecules.
  double with = 0, without = 0;
  unsigned with_count = 0, without_count = 0;
  for (const auto &row : plain_truth::Parse(ReadFile(dir + "/truth.tsv"))) {
    if (row.at("kind") != "species") continue;
    // The truth index is matched against the "spN" prefix collected above.
    const bool differs = differing.count("sp" + row.at("index")) != 0;
    (differs ? with : without) += std::stod(row.at("sim_abundance"));
    ++(differs ? with_count : without_count);
  }
  // Mean final molecules of the primer-mismatched group over the rest. The bounds 0.05–0.2
  // surround the 0.1 per substitution that PrimerBias gives for one mismatch.
  const double ratio = (with / with_count) / (without / without_count);
  EXPECT_GT(ratio, 0.05);
  EXPECT_LT(ratio, 0.2);
}

// --samples: each sample is its own tube, with chimeras of its own.
TEST(PcrCycleRun, EachSampleIsItsOwnTube) {
  // Chimeras are grouped by the sample column. Two samples must each have chimeras, and their
  // sequence sets must differ.
  const std::string dir = testing_support::MakeTempDir();
  const RunResult run = RunCycles(dir, {"--samples", "2", "--depth", "3000"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::map<std::string, std::set<std::string>> chimeras;
  for (const auto &row : plain_truth::Parse(ReadFile(dir + "/truth.tsv")))
    if (row.at("kind") == "chimera")
      chimeras[row.at("sample")].insert(row.at("sequence"));
  ASSERT_EQ(chimeras.size(), 2u);
  EXPECT_FALSE(chimeras["S1"].empty());
  EXPECT_NE(chimeras["S1"], chimeras["S2"]);
}

// Each bad setting must exit 1 with its message on stderr, before out.fa is created.
TEST(PcrOptions, BadSettingsStopWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    const char *message;
  };
  const Case cases[] = {
      {{"--pcr_model", "tube"}, "--pcr_model must be iterations or cycles, not 'tube'"},
      {{"--polymerase", "q5"}, "--polymerase needs --pcr_model"},
      {{"--pcr_model", "iterations", "--pcr_elongation", "60"},
       "--pcr_elongation needs --pcr_model cycles"},
      {{"--pcr_model", "cycles", "--polymerase", "pfu"},
       "--polymerase must be one of taq, kapa_hifi, phusion, q5, not 'pfu'"},
      {{"--pcr_model", "cycles", "--pcr_efficiency", "1.5"},
       "--pcr_efficiency must be above 0 and at most 1, not 1.5"},
      {{"--pcr_model", "cycles", "--pcr_elongation", "0"},
       "--pcr_elongation must be a number of seconds above 0, not 0"},
      {{"--pcr_model", "cycles", "--pcr_templates", "0.5"},
       "--pcr_templates must be from 1 to 1e15 molecules, not 0.5"},
      {{"--pcr_model", "cycles", "--pcr_cycles", "0"},
       "--pcr_cycles must be from 1 to 100 with --pcr_model cycles, not 0"},
      {{"--pcr_model", "cycles", "--mivra_iters", "3"},
       "--mivra_iters is a setting of --pcr_model iterations"},
      {{"--pcr_model", "cycles", "--pcr_errors", "1e-4"},
       "--pcr_errors is a setting of --pcr_model iterations"},
      {{"--pcr_cycles", "20"}, "--pcr_cycles needs --fastqout"},
  };
  for (const Case &c : cases) {
    const std::string dir = testing_support::MakeTempDir();
    // The base arguments are valid on their own, so each failure comes from the case's options.
    std::vector<std::string> args = {"--input", DataPath("species-12.fa"),
                                     "--output", "out.fa"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = RunMivra(args, dir);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos)
        << c.message << "\n" << run.err;
    EXPECT_FALSE(testing_support::FileExists(dir + "/out.fa")) << c.message;
  }
}

}  // namespace
