// Reading the sequencing run's files the plain way, by the tests alone:
// gzip through zlib, FASTQ cut at line ends. Shares nothing with the writer.
#pragma once

#include <zlib.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace fastq_test {

// The whole decompressed text of a gzip file (every member).
inline std::string ReadGzip(const std::string &path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) throw std::runtime_error("cannot open " + path);
  std::string text;
  char buffer[1 << 16];
  int got = 0;
  while ((got = gzread(f, buffer, sizeof buffer)) > 0) text.append(buffer, got);
  const bool failed = got < 0;
  gzclose(f);
  if (failed) throw std::runtime_error("bad gzip data in " + path);
  return text;
}

struct FastqRecord {
  std::string id;       // up to the first space, without '@'
  std::string comment;  // after the first space
  std::string letters;
  std::string qualities;
};

inline std::vector<FastqRecord> ParseFastq(const std::string &text) {
  std::vector<FastqRecord> records;
  size_t at = 0;
  auto line = [&]() {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) throw std::runtime_error("cut FASTQ line");
    std::string out = text.substr(at, end - at);
    at = end + 1;
    return out;
  };
  while (at < text.size()) {
    FastqRecord r;
    const std::string header = line();
    if (header.empty() || header[0] != '@')
      throw std::runtime_error("bad header " + header);
    const size_t space = header.find(' ');
    r.id = header.substr(1, space - 1);
    r.comment = space == std::string::npos ? "" : header.substr(space + 1);
    r.letters = line();
    if (line() != "+") throw std::runtime_error("no + line after " + r.id);
    r.qualities = line();
    records.push_back(r);
  }
  return records;
}

inline std::string ReverseComplement(const std::string &letters) {
  std::string out(letters.rbegin(), letters.rend());
  for (char &c : out) {
    switch (c) {
      case 'A': c = 'T'; break;
      case 'C': c = 'G'; break;
      case 'G': c = 'C'; break;
      case 'T': c = 'A'; break;
      default: c = 'N';
    }
  }
  return out;
}

}  // namespace fastq_test
