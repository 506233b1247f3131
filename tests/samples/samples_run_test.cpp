// --samples end to end through the binary: the same seed gives the same
// bytes at every thread count; every sample is exactly the plain run on its
// own species file and seed, renamed as it leaves the sample; the
// abundances follow --shared_pct and --permuted_pct; the count table holds
// the reads, as vsearch counts them from the combined --derepout.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reads/fastq_test_files.h"
#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using testing_support::DataPath;
using testing_support::FastaRecord;
using testing_support::FileExists;
using testing_support::MakeTempDir;
using testing_support::ParseFasta;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::WriteFile;

using Row = std::vector<std::string>;
using Words = std::vector<std::string>;

const Words kNames = {"gut", "soil", "S-3"};
const unsigned kDepths[] = {3000, 5000, 2000};
constexpr uint32_t kRandSeed = 7;
// The simulation options every sample and every plain run share.
const Words kSimOptions = {"--mivra_iters", "2",  "--mivra_nperiter", "16",
                           "--mivra_divlo", "80", "--mivra_divhi",    "97",
                           "--chimera_share", "0.1", "--read_accepted",
                           "--read_length", "150"};
// Each sample's FASTQ pair, named as a sequencer names it: the sample, then
// S and its place in the sample sheet.
std::string FastqName(const std::string &sample, int number, int mate) {
  return "fq/" + sample + "_S" + std::to_string(number) + "_L001_R" + std::to_string(mate) +
         "_001.fastq.gz";
}
const Words kFiles = {"out.fa",     "acc.fa",  "reads.tsv.gz",
                      "truth.tsv",  "derep.fa",
                      "counts.tsv", "ab.tsv",
                      FastqName("gut", 1, 1), FastqName("gut", 1, 2),
                      FastqName("soil", 2, 1), FastqName("soil", 2, 2),
                      FastqName("S-3", 3, 1), FastqName("S-3", 3, 2)};

std::vector<Row> Tsv(const std::string &text) {
  std::vector<Row> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    Row row;
    std::string field;
    std::istringstream fields(line);
    while (std::getline(fields, field, '\t')) row.push_back(field);
    if (!line.empty() && line.back() == '\t') row.emplace_back();
    rows.push_back(row);
  }
  return rows;
}

std::string Join(const Row &row) {
  std::string line;
  for (size_t i = 0; i < row.size(); ++i) line += (i ? "\t" : "") + row[i];
  return line + "\n";
}

// The seed docs/samples.md gives sample `index`, worked out here.
uint32_t DocumentedSampleSeed(uint32_t randseed, uint32_t index) {
  uint32_t h = index * 0x9E3779B9u;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return randseed ^ h;
}

// This test's own renaming of a sample's names: "sp<j>" at the start or
// after '/', ',' or "top=" becomes the reference number, and a chimera's
// name gets "<sample>." in front.
std::string Rename(const std::string &text, const std::vector<unsigned> &reference,
                   const std::string &sample) {
  std::string out = text.compare(0, 2, "ch") == 0 ? sample + "." : "";
  for (size_t i = 0; i < text.size();) {
    const bool boundary = i == 0 || text[i - 1] == '/' || text[i - 1] == ',' ||
                          (i >= 4 && text.compare(i - 4, 4, "top=") == 0);
    if (boundary && text.compare(i, 2, "sp") == 0 && i + 2 < text.size() &&
        isdigit((unsigned char)text[i + 2])) {
      size_t j = i + 2;
      unsigned local = 0;
      while (j < text.size() && isdigit((unsigned char)text[j]))
        local = local * 10 + unsigned(text[j++] - '0');
      out += "sp" + std::to_string(reference.at(local));
      i = j;
      continue;
    }
    out += text[i++];
  }
  return out;
}

// `text` with ":1101:", the tile of a plain run's first 400,000 read ids,
// made ":<tile>:" in its first line of every `lines_per_record`.
std::string OnTile(const std::string &text, const std::string &tile,
                   size_t lines_per_record) {
  std::istringstream lines(text);
  std::string out;
  size_t n = 0;
  for (std::string line; std::getline(lines, line); ++n) {
    const size_t at = line.find(":1101:");
    if (n % lines_per_record == 0 && at != std::string::npos)
      line.replace(at + 1, 4, tile);
    out += line + "\n";
  }
  return out;
}

// A gzip file's text, as gzip itself reads it.
std::string Gunzipped(const std::string &path) {
  const std::string plain = path + ".txt";
  EXPECT_EQ(system(("gzip -dc " + path + " > " + plain).c_str()), 0) << path;
  return ReadFile(plain);
}

Words Prefixed(const std::string &dir, Words args) {
  for (std::string &word : args)
    if (word.rfind("@", 0) == 0) word = dir + "/" + word.substr(1);
  return args;
}

class SamplesRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = MakeTempDir();
    std::string depths = "# sample\treads\n";
    for (size_t k = 0; k < kNames.size(); ++k)
      depths += kNames[k] + "\t" + std::to_string(kDepths[k]) + "\n";
    WriteFile(dir_ + "/depths.tsv", depths);
    run_ = RunMivra(MultiSampleArgs(dir_ + "/a", "2"));
  }

  static Words MultiSampleArgs(const std::string &out, const std::string &threads) {
    mkdir(out.c_str(), 0755);
    Words args = Prefixed(out, {"--input", DataPath("species-12.fa"), "--output", "@out.fa",
                                "--accout", "@acc.fa", "--truthout", "@truth.tsv",
                                "--derepout", "@derep.fa", "--countout", "@counts.tsv",
                                "--abundanceout", "@ab.tsv", "--fastqout", "@fq",
                                "--readtruth", "@reads.tsv.gz", "--samples", "3",
                                "--sample_names", "gut,soil,S-3", "--shared_pct", "50",
                                "--permuted_pct", "50", "--sample_depths",
                                dir_ + "/depths.tsv", "--randseed",
                                std::to_string(kRandSeed), "--threads", threads,
                                "--quiet"});
    args.insert(args.end(), kSimOptions.begin(), kSimOptions.end());
    return args;
  }

  static std::string File(const std::string &name) { return ReadFile(dir_ + "/a/" + name); }

  // The reference numbers of the species sample k holds, from --abundanceout.
  static std::vector<unsigned> Held(size_t k) {
    std::vector<unsigned> held;
    const std::vector<Row> table = Tsv(File("ab.tsv"));
    for (size_t i = 1; i < table.size(); ++i)
      if (table[i][2 + k] != "0") held.push_back(unsigned(i - 1));
    return held;
  }

  static std::string dir_;
  static testing_support::RunResult run_;
};

std::string SamplesRun::dir_;
testing_support::RunResult SamplesRun::run_;

TEST_F(SamplesRun, SameSeedSameBytesAtEveryThreadCount) {
  ASSERT_EQ(run_.status, 0) << run_.err;
  setenv("MIVRA_THREADS_UNCAPPED", "1", 1);
  for (const char *threads : {"1", "3"}) {
    const std::string again = dir_ + "/threads" + threads;
    const auto result = RunMivra(MultiSampleArgs(again, threads));
    ASSERT_EQ(result.status, 0) << result.err;
    for (const std::string &name : kFiles)
      EXPECT_EQ(ReadFile(again + "/" + name), File(name)) << name << " at --threads " << threads;
  }
  unsetenv("MIVRA_THREADS_UNCAPPED");
}

// Sample k of the combined files is, byte for byte, the plain run on the
// species file and seed docs/samples.md gives it, renamed.
TEST_F(SamplesRun, EachSampleIsThePlainRunOnItsOwnSpeciesAndSeed) {
  ASSERT_EQ(run_.status, 0) << run_.err;
  const std::vector<FastaRecord> reference = ParseFasta(ReadFile(DataPath("species-12.fa")));
  const std::vector<Row> abundances = Tsv(File("ab.tsv"));
  std::string output, accout, derep, truth, read_truth;
  unsigned output_offset = 0, accout_offset = 0;
  for (size_t k = 0; k < kNames.size(); ++k) {
    const std::vector<unsigned> held = Held(k);
    std::string species;
    for (size_t j = 0; j < held.size(); ++j)
      species += ">sp" + std::to_string(j) + "/ab=" + abundances[held[j] + 1][2 + k] +
                 "/name=" + abundances[held[j] + 1][1] + "\n" + reference[held[j]].Seq + "\n";
    const std::string plain = dir_ + "/plain" + std::to_string(k);
    mkdir(plain.c_str(), 0755);
    WriteFile(plain + "/species.fa", species);
    Words args = Prefixed(plain, {"--input", "@species.fa", "--output", "@out.fa", "--accout",
                                  "@acc.fa", "--truthout", "@truth.tsv", "--derepout",
                                  "@derep.fa", "--fastqout", "@fq", "--readtruth",
                                  "@reads.tsv", "--sample_name",
                                  kNames[k], "--depth", std::to_string(kDepths[k]),
                                  "--randseed",
                                  std::to_string(DocumentedSampleSeed(kRandSeed, unsigned(k))),
                                  "--quiet"});
    args.insert(args.end(), kSimOptions.begin(), kSimOptions.end());
    const auto result = RunMivra(args);
    ASSERT_EQ(result.status, 0) << result.err;

    // Every sample here has fewer reads than a tile holds: sample k takes
    // tile 1101 + k, the rest of each read as its plain run wrote it.
    const std::string tile = std::to_string(1101 + k);
    for (int mate = 1; mate <= 2; ++mate)
      EXPECT_EQ(fastq_test::ReadGzip(dir_ + "/a/" + FastqName(kNames[k], int(k + 1), mate)),
                OnTile(fastq_test::ReadGzip(plain + "/" + FastqName(kNames[k], 1, mate)),
                       tile, 4))
          << kNames[k] << " R" << mate;
    for (auto [file, combined] : {std::pair<const char *, std::string *>{"out.fa", &output},
                                  {"acc.fa", &accout}}) {
      std::istringstream lines(ReadFile(plain + "/" + file));
      for (std::string line; std::getline(lines, line);)
        *combined += (line[0] == '>' ? ">" + Rename(line.substr(1), held, kNames[k]) : line) + "\n";
    }
    std::istringstream lines(ReadFile(plain + "/derep.fa"));
    for (std::string line; std::getline(lines, line);) {
      const size_t size = line.rfind(";size=");
      derep += line[0] == '>' ? ">" + Rename(line.substr(1, size - 1), held, kNames[k]) +
                                    ";sample=" + kNames[k] + line.substr(size) + "\n"
                              : line + "\n";
    }
    // The read truth: keys moved as the truth's indexes are, the sample last.
    const std::vector<Row> reads = Tsv(ReadFile(plain + "/reads.tsv"));
    for (size_t r = 1; r < reads.size(); ++r) {
      Row row = reads[r];
      const bool in_output = row[1].rfind("output:", 0) == 0;
      row[1] = row[1].substr(0, 7) +
               std::to_string(std::stoul(row[1].substr(7)) +
                              (in_output ? output_offset : accout_offset));
      row.push_back(kNames[k]);
      read_truth += OnTile(Join(row), tile, 1);
    }
    const std::vector<Row> rows = Tsv(ReadFile(plain + "/truth.tsv"));
    unsigned outputs = 0, accouts = 0;
    for (size_t r = 1; r < rows.size(); ++r) {
      Row row = rows[r];
      const bool in_output = row[1] == "output";
      row[2] = std::to_string(std::stoul(row[2]) + (in_output ? output_offset : accout_offset));
      ++(in_output ? outputs : accouts);
      row[0] = row[1] + ":" + row[2];
      // segs, parents, top, parent_identity, label, parent_abundance
      for (size_t column : {8, 9, 11, 13, 17, 19}) row[column] = Rename(row[column], held, kNames[k]);
      if (row[15] != "NA") row[15] = Rename(row[15], held, kNames[k]) + ";sample=" + kNames[k];
      row.push_back(kNames[k]);
      truth += Join(row);
    }
    output_offset += outputs;
    accout_offset += accouts;
  }
  EXPECT_EQ(File("out.fa"), output);
  EXPECT_EQ(File("acc.fa"), accout);
  EXPECT_EQ(File("derep.fa"), derep);
  const std::string combined = File("truth.tsv");
  EXPECT_EQ(combined.substr(combined.find('\n') + 1), truth);
  EXPECT_EQ(combined.substr(0, combined.find('\n')), Join(Tsv(combined)[0]).substr(0, combined.find('\n')));
  EXPECT_EQ(Tsv(combined)[0].back(), "sample");
  const std::string combined_reads = Gunzipped(dir_ + "/a/reads.tsv.gz");
  EXPECT_EQ(combined_reads.substr(0, combined_reads.find('\n')),
            "read\tkey\tr1_subs\tr1_indels\tr2_subs\tr2_indels\tpcr_subs\tadapter\tsample");
  EXPECT_EQ(combined_reads.substr(combined_reads.find('\n') + 1), read_truth);
}

// The samples' files concatenated, as vsearch users pool them: no read id
// twice, each still an Illumina id (instrument:run:flowcell:lane:tile:x:y).
TEST_F(SamplesRun, ConcatenatedSamplesRepeatNoReadId) {
  ASSERT_EQ(run_.status, 0) << run_.err;
  for (int mate = 1; mate <= 2; ++mate) {
    std::string pooled;
    for (size_t k = 0; k < kNames.size(); ++k)
      pooled += File(FastqName(kNames[k], int(k + 1), mate));
    WriteFile(dir_ + "/pooled.fastq.gz", pooled);
    const std::regex illumina(R"(M00001:1:000000000-MIVRA:\d+:\d{4}:\d+:\d+)");
    std::set<std::string> ids;
    size_t reads = 0;
    for (const fastq_test::FastqRecord &read :
         fastq_test::ParseFastq(fastq_test::ReadGzip(dir_ + "/pooled.fastq.gz"))) {
      ++reads;
      ids.insert(read.id);
      EXPECT_TRUE(std::regex_match(read.id, illumina)) << read.id;
    }
    EXPECT_EQ(reads, size_t(kDepths[0] + kDepths[1] + kDepths[2]));
    EXPECT_EQ(ids.size(), reads) << "R" << mate;
  }
}

// Half of the 12 species in every sample, the other 6 dealt 2 to each; the
// first sample has the reference abundances, the others the top half of
// their own species' abundances shuffled among those species.
TEST_F(SamplesRun, AbundancesFollowSharedAndPermuted) {
  ASSERT_EQ(run_.status, 0) << run_.err;
  const std::vector<Row> table = Tsv(File("ab.tsv"));
  ASSERT_EQ(table.size(), 13u);
  EXPECT_EQ(table[0], (Row{"species", "name", "gut", "soil", "S-3"}));
  const std::vector<FastaRecord> reference = ParseFasta(ReadFile(DataPath("species-12.fa")));
  unsigned shared = 0;
  for (size_t i = 1; i < table.size(); ++i) {
    const std::string own = reference[i - 1].Label.substr(reference[i - 1].Label.find("ab=") + 3,
                                                          reference[i - 1].Label.find("/name") -
                                                              reference[i - 1].Label.find("ab=") - 3);
    unsigned holders = 0;
    for (size_t k = 0; k < 3; ++k) holders += table[i][2 + k] != "0";
    shared += holders == 3;
    EXPECT_TRUE(holders == 1 || holders == 3) << table[i][0];
    if (table[i][2] != "0") {
      EXPECT_EQ(table[i][2], own) << "the first sample keeps the reference";
    }
  }
  EXPECT_EQ(shared, 6u);
  for (size_t k = 1; k < 3; ++k) {
    std::multimap<double, std::string, std::greater<double>> by_reference;
    for (unsigned i : Held(k)) {
      const std::string &label = reference[i].Label;
      const size_t at = label.find("ab=") + 3;
      by_reference.emplace(std::stod(label.substr(at, label.find('/', at) - at)), table[i + 1][2 + k]);
    }
    ASSERT_EQ(by_reference.size(), 8u);
    std::multiset<double> top_given, top_own;
    size_t rank = 0;
    for (const auto &[own, given] : by_reference) {
      if (rank++ < 4) {
        top_own.insert(own);
        top_given.insert(std::stod(given));
      } else {
        EXPECT_EQ(std::stod(given), own) << "below the top half, sample " << kNames[k];
      }
    }
    EXPECT_EQ(top_given, top_own) << kNames[k];
  }
  // Each sample's community starts with the species it holds.
  for (const Row &row : Tsv(File("truth.tsv"))) {
    if (row[3] != "species") continue;
    const size_t k = std::find(kNames.begin(), kNames.end(), row.back()) - kNames.begin();
    const std::vector<unsigned> held = Held(k);
    EXPECT_TRUE(std::count(held.begin(), held.end(), std::stoul(row[11].substr(2))))
        << row[11] << " in " << row.back();
  }
}

// The count table is the reads of the truth table summed by sequence, and
// vsearch, mapping the combined --derepout onto the table's sequences,
// finds the same counts in the same samples.
TEST_F(SamplesRun, CountTableHoldsTheReadsAsVsearchCountsThem) {
  ASSERT_EQ(run_.status, 0) << run_.err;
  std::map<std::string, std::vector<unsigned long>> from_truth;  // sequence -> reads
  for (const Row &row : Tsv(File("truth.tsv"))) {
    if (row[0] == "key" || row[14] == "0") continue;  // accepted ones are read too
    const size_t k = std::find(kNames.begin(), kNames.end(), row.back()) - kNames.begin();
    auto &counts = from_truth[row[16]];
    counts.resize(3);
    counts[k] += std::stoul(row[14]);
  }
  const std::vector<Row> table = Tsv(File("counts.tsv"));
  EXPECT_EQ(table[0], (Row{"#OTU ID", "gut", "soil", "S-3"}));
  std::map<std::string, std::string> sequence_of;  // row name -> sequence
  // Rows are named by a species' sp<i> or a chimera's whole label.
  for (const FastaRecord &record : ParseFasta(File("derep.fa"))) {
    const std::string label = record.Label.substr(0, record.Label.find(";sample="));
    const bool species = label.compare(0, 2, "sp") == 0 && isdigit((unsigned char)label[2]);
    sequence_of.emplace(species ? label.substr(0, label.find('/')) : label, record.Seq);
  }
  std::map<std::string, std::vector<unsigned long>> from_table;
  std::string db;
  unsigned long total[3] = {0, 0, 0};
  for (size_t i = 1; i < table.size(); ++i) {
    ASSERT_EQ(table[i].size(), 4u);
    const std::string &sequence = sequence_of.at(table[i][0]);
    for (size_t k = 0; k < 3; ++k) {
      from_table[sequence].push_back(std::stoul(table[i][1 + k]));
      total[k] += std::stoul(table[i][1 + k]);
    }
    db += ">" + table[i][0] + "\n" + sequence + "\n";
  }
  EXPECT_EQ(from_table, from_truth);
  std::set<std::string> names;
  for (size_t i = 1; i < table.size(); ++i)
    EXPECT_TRUE(names.insert(table[i][0]).second) << "row name twice: " << table[i][0];
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(total[k], kDepths[k]) << kNames[k];

  if (!testing_support::HaveVsearch()) GTEST_SKIP() << "vsearch is not installed";
  WriteFile(dir_ + "/rows.fa", db);
  const std::string command = "vsearch --search_exact " + dir_ + "/a/derep.fa --db " + dir_ +
                              "/rows.fa --sizein --otutabout " + dir_ + "/vsearch.tsv --quiet";
  ASSERT_EQ(system(command.c_str()), 0) << command;
  // vsearch orders its sample columns by name: compare cell by cell.
  auto cells = [](const std::vector<Row> &rows) {
    std::map<std::pair<std::string, std::string>, std::string> cells;
    for (size_t i = 1; i < rows.size(); ++i)
      for (size_t k = 1; k < rows[i].size(); ++k) cells[{rows[i][0], rows[0][k]}] = rows[i][k];
    return cells;
  };
  const std::vector<Row> theirs = Tsv(ReadFile(dir_ + "/vsearch.tsv"));
  ASSERT_FALSE(theirs.empty());
  EXPECT_EQ(cells(theirs), cells(table));
}

// vsearch's de novo detector reads the combined file as it is, and the
// pooled score of its calls covers every record it read.
TEST_F(SamplesRun, VsearchCallsOnTheCombinedDerepScorePooled) {
  ASSERT_EQ(run_.status, 0) << run_.err;
  if (!testing_support::HaveVsearch()) GTEST_SKIP() << "vsearch is not installed";
  const std::string calls = dir_ + "/calls.tsv";
  const std::string command = "vsearch --uchime3_denovo " + dir_ + "/a/derep.fa --uchimeout " +
                              calls + " --quiet";
  ASSERT_EQ(system(command.c_str()), 0) << command;
  const size_t records = ParseFasta(File("derep.fa")).size();
  EXPECT_EQ(Tsv(ReadFile(calls)).size(), records);
  const auto score = RunMivra({"--score", calls, "--truth", dir_ + "/a/truth.tsv", "--quiet"});
  ASSERT_EQ(score.status, 0) << score.err;
  // Every record read is scored: records with the same letters, each in its
  // own sample, are counted as one sequence, the heading says of how many.
  const std::string n = std::to_string(records);
  EXPECT_TRUE(score.out.find("Scored " + n + " records") != std::string::npos ||
              score.out.find("(the dereplicated records: " + n + " records") !=
                  std::string::npos)
      << score.out;
  EXPECT_NE(score.out.find("from " + n + " lines of"), std::string::npos) << score.out;

  // Per sample: a line for each, counting every distinct sequence the
  // sample read once.
  std::map<std::string, std::set<std::string>> read_in;
  for (const FastaRecord &record : ParseFasta(File("derep.fa"))) {
    const size_t at = record.Label.find(";sample=") + 8;
    std::string letters = record.Seq;
    for (char &c : letters) c = char(toupper((unsigned char)c));
    read_in[record.Label.substr(at, record.Label.find(';', at) - at)].insert(letters);
  }
  const auto scored = RunMivra({"--score", calls, "--truth", dir_ + "/a/truth.tsv",
                                "--scoreout", dir_ + "/score.tsv", "--quiet"});
  ASSERT_EQ(scored.status, 0) << scored.err;
  std::vector<std::string> samples;
  for (const Row &row : Tsv(ReadFile(dir_ + "/score.tsv"))) {
    if (row[0] != "sample") continue;
    samples.push_back(row[1]);
    unsigned long counted = 0;
    for (size_t column = 2; column <= 6; ++column) counted += std::stoul(row[column]);
    EXPECT_EQ(counted, read_in[row[1]].size()) << row[1];
  }
  EXPECT_EQ(samples, kNames);
}

// The pooled skew lines bin each chimera sequence as a detector given every
// sample's reads sees it: its reads and each parent's counted over all
// samples, whatever each sample's own rows say. Counted here from the
// sizes of the combined --derepout and the truth's parents.
TEST_F(SamplesRun, PooledSkewBinsCountEveryReadOfTheLettersInEverySample) {
  ASSERT_EQ(run_.status, 0) << run_.err;
  if (!testing_support::HaveVsearch()) GTEST_SKIP() << "vsearch is not installed";
  const std::string calls = dir_ + "/skew-calls.tsv";
  const std::string command = "vsearch --uchime3_denovo " + dir_ + "/a/derep.fa --uchimeout " +
                              calls + " --quiet";
  ASSERT_EQ(system(command.c_str()), 0) << command;
  const auto scored = RunMivra({"--score", calls, "--truth", dir_ + "/a/truth.tsv", "--scoreout",
                                dir_ + "/skew-score.tsv", "--quiet"});
  ASSERT_EQ(scored.status, 0) << scored.err;

  const std::vector<Row> truth = Tsv(File("truth.tsv"));
  ASSERT_FALSE(truth.empty());
  std::map<std::string, size_t> at;
  for (size_t i = 0; i < truth[0].size(); ++i) at[truth[0][i]] = i;
  // Reads by letters from the sizes of the combined --derepout, every sample.
  std::map<std::string, double> letters_reads;
  for (const FastaRecord &record : ParseFasta(File("derep.fa"))) {
    std::string letters = record.Seq;
    for (char &c : letters) c = char(toupper((unsigned char)c));
    letters_reads[letters] += std::stod(record.Label.substr(record.Label.rfind(";size=") + 6));
  }
  std::map<std::string, std::string> species_letters;
  std::set<std::string> species_sequences;
  for (size_t i = 1; i < truth.size(); ++i) {
    const Row &row = truth[i];
    if (row[at["kind"]] == "species") {
      species_letters[row[at["top"]]] = row[at["sequence"]];
      species_sequences.insert(row[at["sequence"]]);
    }
  }
  const double kEnds[] = {1, 2, 4, 8, 16};
  std::vector<unsigned> expected(6, 0);
  std::set<std::string> binned;
  unsigned moved = 0;  // chimera rows whose own sample's bin is another
  for (size_t i = 1; i < truth.size(); ++i) {
    const Row &row = truth[i];
    const std::string &letters = row[at["sequence"]];
    if (row[at["kind"]] != "chimera" || letters_reads[letters] == 0 ||
        species_sequences.count(letters))
      continue;
    double least = -1;
    std::stringstream parents(row[at["parents"]]);
    for (std::string parent; std::getline(parents, parent, ',');) {
      ASSERT_TRUE(species_letters.count(parent)) << parent;
      const double reads = letters_reads[species_letters[parent]];
      least = least < 0 ? reads : std::min(least, reads);
    }
    const double skew = least / letters_reads[letters];
    const size_t bin = size_t(std::upper_bound(std::begin(kEnds), std::end(kEnds), skew) -
                              std::begin(kEnds));
    if (row[at["skew"]] != "NA") {
      const double own = std::stod(row[at["skew"]]);
      moved += size_t(std::upper_bound(std::begin(kEnds), std::end(kEnds), own) -
                      std::begin(kEnds)) != bin;
    }
    if (binned.insert(letters).second) ++expected[bin];
  }
  EXPECT_GT(moved, 0u) << "no chimera whose own sample bins it apart: the test shows nothing";
  std::vector<unsigned> got;
  for (const Row &row : Tsv(ReadFile(dir_ + "/skew-score.tsv"))) {
    if (row[0] != "skew") continue;
    unsigned long counted = 0;
    for (size_t column = 2; column <= 6; ++column) counted += std::stoul(row[column]);
    got.push_back(unsigned(counted));
  }
  EXPECT_EQ(got, expected);
}

// A pipeline pools the samples' reads: records of several samples with the
// same letters are one sequence to it, none of them lost when that sequence
// reaches the detector, in any sample. The pooled derep as the "denoised"
// sequences makes the pipeline score the plain score of the same calls,
// over all samples and in each.
TEST_F(SamplesRun, PipelineScoreCountsASequenceOfSeveralSamplesOnce) {
  ASSERT_EQ(run_.status, 0) << run_.err;
  if (!testing_support::HaveVsearch()) GTEST_SKIP() << "vsearch is not installed";
  const std::string pooled = dir_ + "/pooled.fa", calls = dir_ + "/pooled-calls.tsv";
  for (const std::string &command :
       {"vsearch --derep_fulllength " + dir_ + "/a/derep.fa --sizein --sizeout --output " +
            pooled + " --quiet",
        "vsearch --uchime3_denovo " + pooled + " --uchimeout " + calls + " --quiet"})
    ASSERT_EQ(system(command.c_str()), 0) << command;
  const std::string truth = dir_ + "/a/truth.tsv";
  const auto plain = RunMivra({"--score", calls, "--truth", truth, "--scoreout",
                               dir_ + "/plain.tsv", "--quiet"});
  const auto piped = RunMivra({"--score", calls, "--truth", truth, "--score_denoised", pooled,
                               "--scoreout", dir_ + "/piped.tsv", "--quiet"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(piped.status, 0) << piped.err;
  // The pooled line and each sample's: the same counts, nothing lost.
  const std::vector<Row> plain_rows = Tsv(ReadFile(dir_ + "/plain.tsv"));
  const std::vector<Row> piped_rows = Tsv(ReadFile(dir_ + "/piped.tsv"));
  const Row &header = piped_rows[0];
  auto lines = [](const std::vector<Row> &rows) {
    std::vector<Row> kept;
    for (const Row &row : rows)
      if (row[0] == "all" || row[0] == "sample") kept.push_back(row);
    return kept;
  };
  const std::vector<Row> ours = lines(plain_rows), theirs = lines(piped_rows);
  ASSERT_EQ(theirs.size(), 1 + kNames.size());
  ASSERT_EQ(ours.size(), theirs.size());
  for (size_t i = 0; i < theirs.size(); ++i) {
    EXPECT_EQ(Row(theirs[i].begin(), theirs[i].begin() + 7), Row(ours[i].begin(), ours[i].begin() + 7));
    for (size_t column = 10; column < header.size(); ++column) {
      if (header[column].rfind("lost_", 0) == 0) {
        EXPECT_EQ(theirs[i][column], "0") << theirs[i][1] << " " << header[column];
      }
    }
  }
}

TEST(SamplesFailure, AFailedSampleFailsTheRunWithItsMessageAndLeavesNothing) {
  const std::string dir = MakeTempDir();
  const std::string tmp = dir + "/tmp";
  mkdir(tmp.c_str(), 0700);
  const char *old_tmp = getenv("TMPDIR");
  const std::string saved = old_tmp == nullptr ? "" : old_tmp;
  setenv("TMPDIR", tmp.c_str(), 1);
  // --k above 15 is refused by each sample's own run, not by the samples.
  const auto result = RunMivra({"--input", DataPath("species-12.fa"), "--output", dir + "/out.fa",
                                "--truthout", dir + "/truth.tsv", "--samples", "2", "--k", "16",
                                "--threads", "1", "--randseed", "3"});
  if (old_tmp == nullptr) unsetenv("TMPDIR"); else setenv("TMPDIR", saved.c_str(), 1);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("---Fatal error---\nSample S1 (--randseed 3): --k must be at most 15\n"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(FileExists(dir + "/out.fa"));
  EXPECT_FALSE(FileExists(dir + "/truth.tsv"));
  EXPECT_FALSE(FileExists(dir + "/out.fa.tmp"));
  EXPECT_EQ(system(("rmdir " + tmp).c_str()), 0) << "the private folder was left in " << tmp;
}

// Whether any process still running names `text` on its command line.
bool AnyProcessNames(const std::string &text) {
  DIR *proc = opendir("/proc");
  bool found = false;
  while (dirent *entry = proc == nullptr ? nullptr : readdir(proc)) {
    if (!isdigit((unsigned char)entry->d_name[0])) continue;
    std::string cmdline;
    try {
      cmdline = ReadFile(std::string("/proc/") + entry->d_name + "/cmdline");
    } catch (const std::exception &) {
      continue;  // ended meanwhile
    }
    found = found || cmdline.find(text) != std::string::npos;
  }
  if (proc != nullptr) closedir(proc);
  return found;
}

// A run stopped from outside while its samples run (a scheduler's SIGTERM)
// stops them too, removes its private folder and ends by that signal.
TEST(SamplesFailure, AStopSignalStopsTheSamplesAndRemovesTheFolder) {
  const std::string dir = MakeTempDir();
  const std::string tmp = dir + "/tmp";
  mkdir(tmp.c_str(), 0700);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("TMPDIR", tmp.c_str(), 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execl(MIVRA_BINARY, MIVRA_BINARY, "--input", DataPath("species-100.fa").c_str(),
          "--output", (dir + "/out.fa").c_str(), "--samples", "4", "--threads", "1",
          "--quiet", static_cast<char *>(nullptr));
    _exit(127);
  }
  // Wait until the first sample's run has started.
  bool started = false;
  for (int wait = 0; wait < 600 && !started; ++wait) {
    usleep(50000);
    started = AnyProcessNames(tmp + "/mivra-samples-");
  }
  EXPECT_TRUE(started);
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(AnyProcessNames(tmp + "/mivra-samples-")) << "a sample's run outlived the run";
  EXPECT_EQ(rmdir(tmp.c_str()), 0) << "the private folder was left in " << tmp;
  EXPECT_FALSE(FileExists(dir + "/out.fa"));
}

}  // namespace
