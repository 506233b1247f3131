// Reference files in the raw form users have (long labels with spaces and
// taxonomy, lower case, gaps, duplicates), made from real 16S amplicons.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/community_check.h"
#include "support/test_files.h"

namespace prep_testing {

using namespace testing_support;

// The first `count` amplicons of data/v4-200.fa (250 letters each).
inline const std::string &Amplicon(unsigned i) {
  static const std::vector<FastaRecord> records =
      ParseFasta(ReadFile(DataPath("v4-200.fa")));
  return records.at(i).Seq;
}

inline std::string Lower(std::string s) {
  for (char &c : s) c = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  return s;
}

// Letters in lines of `width`, as reference files often have them.
inline std::string Lines(const std::string &seq, size_t width) {
  std::string text;
  for (size_t i = 0; i < seq.size(); i += width) text += seq.substr(i, width) + "\n";
  return text;
}

// One record in the writer's layout: 80 letters a line.
inline std::string Fasta80(const std::string &label, const std::string &seq) {
  return ">" + label + "\n" + Lines(seq, 80);
}

// Six raw records: four distinct references, one duplicate (another case),
// one too short for the default --minlen. Record 1 has gaps, a tab and a
// '/' in its first word; record 2 starts with spaces.
inline std::string RawReferences() {
  std::string gapped = Amplicon(1);
  gapped.insert(200, "..");
  gapped.insert(100, "--");
  return ">AB001.1 Bacteria;Firmicutes;Bacillus subtilis\n" +
         Lines(Lower(Amplicon(0)), 60) +
         ">AB002/2\tuncultured bacterium clone 7\n" + Lines(gapped, 70) +
         ">  AB003.1 leading spaces\n" + Lines(Amplicon(2), 250) +
         ">AB004.1 the first again, upper case\n" + Lines(Amplicon(0), 60) +
         ">AB005.1 too short\nACGTACG\n" +
         ">AB006.1 \n" + Lines(Amplicon(3), 60);
}

// Five distinct references r0 .. r4.
inline std::string FiveReferences() {
  std::string text;
  for (unsigned i = 0; i < 5; ++i)
    text += ">r" + std::to_string(i) + " reference " + std::to_string(i) + "\n" +
            Lines(Amplicon(i), 60);
  return text;
}

// The value of the ab= field of a prepared label.
inline std::string AbOf(const std::string &label) {
  const size_t at = label.find("/ab=") + 4;
  return label.substr(at, label.find('/', at) - at);
}

// The files of one --prepare run.
struct Prepared {
  RunResult run;
  std::string fasta;  // the --output file, empty when missing
  std::string map;    // the --mapout file, empty when missing
  std::string log;
};

// Runs --prepare on `input` (written as raw.fa) in a new folder, with
// --quiet unless `quiet` is false.
inline Prepared Prepare(const std::string &input, std::vector<std::string> args,
                        const std::vector<std::pair<std::string, std::string>> &files = {},
                        bool quiet = true) {
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/raw.fa", input);
  for (const auto &f : files) WriteFile(dir + "/" + f.first, f.second);
  std::vector<std::string> all = {"--prepare", "raw.fa", "--output", "sp.fa",
                                  "--mapout", "map.tsv", "--log", "run.log"};
  if (quiet) all.push_back("--quiet");
  all.insert(all.end(), args.begin(), args.end());
  Prepared p;
  p.run = RunMivra(all, dir);
  if (FileExists(dir + "/sp.fa")) p.fasta = ReadFile(dir + "/sp.fa");
  if (FileExists(dir + "/map.tsv")) p.map = ReadFile(dir + "/map.tsv");
  if (FileExists(dir + "/run.log")) p.log = ReadFile(dir + "/run.log");
  return p;
}

// The log's "Prepare: " lines.
inline std::vector<std::string> PrepareLogLines(const std::string &log) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    if (line.rfind("Prepare: ", 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace prep_testing
