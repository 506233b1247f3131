/*
 * Reads the R1 and R2 FASTQ files in lockstep, one four-line record from each per call. Next asks
 * NextOf for each mate, which checks the header, letters, '+' line and qualities and upper-cases
 * the letters. Any malformed record ends the run with its file and line, as does a file that runs
 * out before its mate. SplitPairPaths turns an "R1,R2" option value into the two paths.
 */
#include "reads/fastq_pairs.h"

#include "reads/fastq_letters.h"

#include <cctype>

#include "reads/seq_profile.h"
#include "util/log.h"

namespace reads {

namespace {


}  // namespace

FastqPairReader::FastqPairReader(const std::string &r1_path,
                                 const std::string &r2_path)
    : path_{r1_path, r2_path},
      reader_{io::LineReader::OfFile(r1_path),
              io::LineReader::OfFile(r2_path)} {}

bool FastqPairReader::NextOf(int mate, FastqRead &read) {
  io::LineReader &lines = reader_[mate];
  const char *path = path_[mate].c_str();
  std::string_view line;
  if (!lines.Next(line)) return false;
  if (line.empty() || line[0] != '@')
    Die("%s line %u: a FASTQ record starts with '@'", path,
        lines.LineNumber());
  if (!lines.Next(line))
    Die("%s line %u: the record has no letters", path, lines.LineNumber());
  read.letters.assign(line.begin(), line.end());
  // Upper case because BaseIndex and Complement only know 'A', 'C', 'G' and 'T'.
  for (char &c : read.letters) c = char(toupper((unsigned char)c));
  if (!lines.Next(line) || line.empty() || line[0] != '+')
    Die("%s line %u: a FASTQ record's third line starts with '+'", path,
        lines.LineNumber());
  if (!lines.Next(line) || line.size() != read.letters.size())
    Die("%s line %u: the qualities are not as long as the letters", path,
        lines.LineNumber());
  read.qualities.assign(line.begin(), line.end());
  // Each quality byte must lie from kPhredOffset ('!', Q0) to kPhredOffset + kMaxQuality.
  for (char c : read.qualities)
    if (c < kPhredOffset || c > kPhredOffset + kMaxQuality)
      Die("%s line %u: quality '%c' is outside Phred+33 0 to %d", path,
          lines.LineNumber(), c, kMaxQuality);
  return true;
}

bool FastqPairReader::Next(FastqRead &r1, FastqRead &r2) {
  const bool more1 = NextOf(0, r1);
  const bool more2 = NextOf(1, r2);
  // Both mates are read before this check so the shorter file can be named: more1 true means R2
  // ran out first.
  if (more1 != more2)
    Die("%s has fewer reads than %s: R1 and R2 must pair",
        path_[more1 ? 1 : 0].c_str(), path_[more1 ? 0 : 1].c_str());
  return more1;
}

void SplitPairPaths(const std::string &list, const char *option,
                    std::string &r1, std::string &r2) {
  const size_t comma = list.find(',');
  // Rejects a list with no comma, an empty R1 (",b"), an empty R2 ("a,") and a second comma
  // ("a,b,c").
  if (comma == std::string::npos || comma == 0 || comma + 1 == list.size() ||
      list.find(',', comma + 1) != std::string::npos)
    Die("--%s needs two FASTQ files, R1,R2, not '%s'", option, list.c_str());
  r1 = list.substr(0, comma);
  r2 = list.substr(comma + 1);
}

}  // namespace reads
