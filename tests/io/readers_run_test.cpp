// Every reader of the real binary takes its file as a plain file, gzip data
// (written by the real gzip program), a pipe, or gzip through a pipe, and
// gives the same result; the FASTA readers also take a byte order mark, a
// blank line or a ';' comment before the first record. Then the rows that
// must end (or not) with a message naming the file: endless devices, a
// number in hexadecimal, a record longer than the FASTA buffer, a file that
// is not FASTA.
//
// The calls and the truth come from a real loop: a simulation with reads,
// then vsearch --uchime_denovo on the dereplicated reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using testing_support::DataPath;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::RunMivra;
using testing_support::RunResult;
using testing_support::WriteFile;

// The files every row reads besides the one under test, made once.
struct Loop {
  std::string dir;
  std::string species;  // species FASTA (--input), also references (--prepare)
  std::string abfile;   // a profile for every reference
  std::string truth;    // --truthout of a run with reads
  std::string table;    // vsearch --uchimeout of its dereplicated reads
  std::string kept;     // vsearch --nonchimeras of them
};

bool Shell(const std::string &command) { return system(command.c_str()) == 0; }

// Null when vsearch is not installed.
const Loop *MakeLoop() {
  if (!testing_support::HaveVsearch()) return nullptr;
  static Loop loop;
  loop.dir = MakeTempDir();
  loop.species = loop.dir + "/species.fa";
  WriteFile(loop.species, ReadFile(DataPath("species-12.fa")));
  std::string profile = "# first label word, abundance\n";
  unsigned rank = 0;
  for (const testing_support::FastaRecord &r :
       testing_support::ParseFasta(ReadFile(loop.species)))
    profile += r.Label + "\t" + std::to_string(1 + 7 * rank++ % 50) + ".5\n";
  loop.abfile = loop.dir + "/ab.tsv";
  WriteFile(loop.abfile, profile);
  const RunResult run = RunMivra(
      {"--input", "species.fa", "--output", "out.fa", "--truthout", "truth.tsv",
       "--depth", "100000", "--derepout", "derep.fa", "--mivra_iters", "3",
       "--mivra_nperiter", "30", "--quiet"},
      loop.dir);
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_TRUE(Shell("cd '" + loop.dir +
                    "' && vsearch --quiet --uchime_denovo derep.fa "
                    "--uchimeout calls.tsv --nonchimeras kept.fa 2>/dev/null"));
  loop.truth = loop.dir + "/truth.tsv";
  loop.table = loop.dir + "/calls.tsv";
  loop.kept = loop.dir + "/kept.fa";
  return &loop;
}

const Loop *TheLoop() {
  static const Loop *loop = MakeLoop();
  return loop;
}

// One reader: the plain file it reads, the command with `input` in its
// place, and the file whose bytes are the result.
struct Reader {
  const char *name;
  std::string Loop::*file;
  bool fasta;
  std::function<std::vector<std::string>(const Loop &, const std::string &)>
      command;
  std::string result;
};

const std::vector<std::string> kSimulation = {
    "--output", "out.fa", "--mivra_iters", "2", "--mivra_nperiter", "20",
    "--quiet"};

std::vector<Reader> Readers() {
  return {
      {"input", &Loop::species, true,
       [](const Loop &, const std::string &in) {
         std::vector<std::string> args = {"--input", in};
         args.insert(args.end(), kSimulation.begin(), kSimulation.end());
         return args;
       },
       "out.fa"},
      {"prepare", &Loop::species, true,
       [](const Loop &, const std::string &in) {
         return std::vector<std::string>{"--prepare", in, "--output", "sp.fa",
                                         "--quiet"};
       },
       "sp.fa"},
      {"abfile", &Loop::abfile, false,
       [](const Loop &l, const std::string &in) {
         return std::vector<std::string>{"--prepare", l.species, "--output",
                                         "sp.fa", "--abmodel", "file",
                                         "--abfile", in, "--quiet"};
       },
       "sp.fa"},
      {"score_table", &Loop::table, false,
       [](const Loop &l, const std::string &in) {
         return std::vector<std::string>{"--score", in, "--truth", l.truth,
                                         "--scoreout", "s.tsv"};
       },
       "s.tsv"},
      {"score_fasta", &Loop::kept, true,
       [](const Loop &l, const std::string &in) {
         return std::vector<std::string>{"--score", in, "--score_as", "kept",
                                         "--truth", l.truth, "--scoreout",
                                         "s.tsv"};
       },
       "s.tsv"},
      {"truth", &Loop::truth, false,
       [](const Loop &l, const std::string &in) {
         return std::vector<std::string>{"--score", l.table, "--truth", in,
                                         "--scoreout", "s.tsv"};
       },
       "s.tsv"},
  };
}

// How the bytes reach the reader.
struct Way {
  const char *name;
  bool gzip;
  bool pipe;
  std::string preamble;  // before the first record: FASTA readers only
};

const std::vector<Way> kWays = {
    {"plain", false, false, ""},
    {"gzip", true, false, ""},
    {"pipe", false, true, ""},
    {"gzip through a pipe", true, true, ""},
    {"byte order mark", false, false, "\xef\xbb\xbf"},
    {"blank line", false, false, "\n"},
    {"comment", true, true, "; made by hand\n"},
};

struct Outcome {
  RunResult run;
  std::string result;
};

Outcome RunReader(const Loop &loop, const Reader &reader, const Way &way) {
  const std::string dir = MakeTempDir();
  std::string path = dir + "/input";
  WriteFile(path, way.preamble + ReadFile(loop.*reader.file));
  if (way.gzip) {
    EXPECT_TRUE(Shell("gzip '" + path + "'"));
    path += ".gz";
  }
  Outcome out;
  out.run = way.pipe
                ? RunMivra(reader.command(loop, "/dev/stdin"), dir, 120, path)
                : RunMivra(reader.command(loop, path), dir, 120);
  if (out.run.status == 0) out.result = ReadFile(dir + "/" + reader.result);
  return out;
}

TEST(Readers, EveryReaderTakesEveryWayAlike) {
  const Loop *loop = TheLoop();
  if (loop == nullptr) GTEST_SKIP() << "vsearch is not installed";
  for (const Reader &reader : Readers()) {
    const Outcome plain = RunReader(*loop, reader, kWays[0]);
    ASSERT_EQ(0, plain.run.status) << reader.name << "\n" << plain.run.err;
    ASSERT_FALSE(plain.result.empty()) << reader.name;
    for (const Way &way : kWays) {
      // --input reads as it always has: a preamble is not FASTA there (a
      // row below); references and calls from other tools may carry one.
      const bool forgiving = reader.fasta && std::string(reader.name) != "input";
      if (!way.preamble.empty() && !forgiving) continue;
      const Outcome got = RunReader(*loop, reader, way);
      ASSERT_EQ(0, got.run.status) << reader.name << ", " << way.name << "\n"
                                   << got.run.err;
      EXPECT_EQ(plain.result, got.result) << reader.name << ", " << way.name;
    }
  }
}

// ---- Rows that end with a message -----------------------------------------

struct Row {
  const char *name;
  std::vector<std::string> args;  // run in a folder of its own
  int status;
  std::string err_end;  // the end of standard error
};

std::string Fatal(const std::string &message) {
  return "\n---Fatal error---\n" + message + "\n";
}

// Over 17 MiB of letters: more than the 16 MiB a FASTA buffer holds.
constexpr size_t kBigLines = 222823;
constexpr size_t kBigLetters = 80 * kBigLines;  // 17,825,840

// A record of kBigLetters on one line, or wrapped in lines of 80.
std::string BigRecord(bool wrapped) {
  std::string text = ">big record\n";
  text.reserve(kBigLetters + kBigLines + 100);
  for (size_t n = 0; n < kBigLines; ++n)
    text += wrapped ? "ACGTTGCAAC" "GTACGTAGCT" "AGCTAGCTTA" "CGATCGATCG"
                      "GATCCTAGGA" "TTACCGGTAT" "GCATGCATAC" "GTTGCAACGT\n"
                    : "ACGTTGCAAC" "GTACGTAGCT" "AGCTAGCTTA" "CGATCGATCG"
                      "GATCCTAGGA" "TTACCGGTAT" "GCATGCATAC" "GTTGCAACGT";
  return text + (wrapped ? "" : "\n");
}

// The files of the rows, written into `dir`, and the rows.
std::vector<Row> ErrorRows(const Loop &loop, const std::string &dir) {
  const std::string hex = ReadFile(loop.abfile) + "extra\t0x10\n";
  WriteFile(dir + "/hex.tsv", hex);
  const unsigned hex_line = unsigned(std::count(hex.begin(), hex.end(), '\n'));
  WriteFile(dir + "/notfasta.fa", "hello\n" + ReadFile(loop.species));
  // The long record goes third, between ordinary ones.
  const std::string species = ReadFile(loop.species);
  const size_t third = species.find(">", species.find(">", 1) + 1);
  for (bool wrapped : {false, true})
    WriteFile(dir + (wrapped ? "/wrapped.fa" : "/oneline.fa"),
              species.substr(0, third) + BigRecord(wrapped) +
                  species.substr(third));
  const std::string kLineBound = " is longer than 67108864 bytes";
  const std::string kBigWarning =
      "\nWARNING: 1 long sequences (--maxlen 10000, longest " +
      std::to_string(kBigLetters) + ") discarded from ";
  const std::string kNotFasta =
      " (the first line that is not blank or a ';' comment does not start "
      "with '>')";
  return {
      {"score from an endless device",
       {"--score", "/dev/zero", "--truth", loop.truth}, 1,
       Fatal("Line 1 of /dev/zero" + kLineBound)},
      {"truth from an endless device",
       {"--score", loop.table, "--truth", "/dev/zero"}, 1,
       Fatal("Line 1 of /dev/zero" + kLineBound)},
      {"abfile from an endless device",
       {"--prepare", loop.species, "--output", "sp.fa", "--abmodel", "file",
        "--abfile", "/dev/zero"},
       1, Fatal("Line 1 of /dev/zero" + kLineBound)},
      {"abfile in hexadecimal",
       {"--prepare", loop.species, "--output", "sp.fa", "--abmodel", "file",
        "--abfile", dir + "/hex.tsv"},
       1,
       Fatal("--abfile " + dir + "/hex.tsv line " + std::to_string(hex_line) +
             ": abundance of 'extra' must be a number above 0, got '0x10'")},
      // --input keeps the design's message, with no file name.
      {"input not FASTA",
       {"--input", dir + "/notfasta.fa", "--output", "o.fa"}, 1,
       Fatal("Input is not FASTA file")},
      {"prepare not FASTA",
       {"--prepare", dir + "/notfasta.fa", "--output", "o.fa"}, 1,
       Fatal("Input is not FASTA file: " + dir + "/notfasta.fa" + kNotFasta)},
      // One line of 17 MiB or the same letters wrapped: skipped alike.
      {"record on one line over 16 MiB",
       {"--prepare", dir + "/oneline.fa", "--output", "sp.fa"}, 0,
       kBigWarning + dir + "/oneline.fa\n"},
      {"record wrapped over 16 MiB",
       {"--prepare", dir + "/wrapped.fa", "--output", "sp.fa"}, 0,
       kBigWarning + dir + "/wrapped.fa\n"},
      {"record over 16 MiB without --maxlen",
       {"--prepare", dir + "/oneline.fa", "--output", "sp.fa", "--maxlen", "0"},
       1,
       Fatal("Record >big record of " + dir + "/oneline.fa is longer than "
             "16777216 bytes, more than a FASTA record may take up")},
  };
}

TEST(Readers, EndlessOrWrongInputsEndNamingTheFile) {
  const Loop *loop = TheLoop();
  if (loop == nullptr) GTEST_SKIP() << "vsearch is not installed";
  const std::string dir = MakeTempDir();
  const std::vector<Row> rows = ErrorRows(*loop, dir);
  const std::string plain_dir = MakeTempDir();
  ASSERT_EQ(0, RunMivra({"--prepare", loop->species, "--output", "sp.fa",
                         "--quiet"},
                        plain_dir)
                   .status);
  const std::string plain_species = ReadFile(plain_dir + "/sp.fa");
  for (const Row &row : rows) {
    const std::string run_dir = MakeTempDir();
    std::vector<std::string> args = row.args;
    args.push_back("--quiet");
    const RunResult r = RunMivra(args, run_dir, 120);
    EXPECT_EQ(row.status, r.status) << row.name << "\n" << r.err;
    ASSERT_GE(r.err.size(), row.err_end.size()) << row.name << "\n" << r.err;
    EXPECT_EQ(row.err_end, r.err.substr(r.err.size() - row.err_end.size()))
        << row.name;
    // The species are those of the file without the long record.
    if (row.status == 0) {
      EXPECT_EQ(plain_species, ReadFile(run_dir + "/sp.fa")) << row.name;
    }
  }
  // The 17 MiB inputs are not kept.
  for (const char *big : {"/oneline.fa", "/wrapped.fa"})
    unlink((dir + big).c_str());
}

}  // namespace
