// Helpers for the sequence tests: a plain line-by-line FASTA reader used as
// the oracle for SFasta, capture of standard error and of the log, and
// regular-expression quoting for death tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "seq/sfasta.h"
#include "support/test_files.h"
#include "util/log.h"
#include "util/options.h"

namespace seq_test {

struct FastaRecord {
  std::string label;
  std::string seq;
  bool operator==(const FastaRecord &o) const {
    return label == o.label && seq == o.seq;
  }
};

struct ReferenceRules {
  bool trunc_labels = false;
  bool allow_gaps = false;
  unsigned minlen = 10;
  unsigned maxlen = 10000;  // 0: no upper bound
};

inline bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads FASTA text the simple way: split into lines at every CR or LF, a
// line starting with '>' opens a record, other lines contribute their
// letters. Independent of any buffering.
inline std::vector<FastaRecord> ReferenceRead(const std::string &text,
                                              const ReferenceRules &rules) {
  std::vector<FastaRecord> all;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line[0] == '>') {
      std::string label = line.substr(1);
      if (rules.trunc_labels) {
        label = label.substr(0, label.find_first_of(" \t\v\f"));
      } else {
        for (char &c : label)
          if (c == '\t') c = ' ';
      }
      all.push_back({label, ""});
      continue;
    }
    for (char c : line)
      if (IsAsciiLetter(c) || (rules.allow_gaps && (c == '-' || c == '.')))
        all.back().seq += c;
  }
  std::vector<FastaRecord> kept;
  for (const FastaRecord &r : all) {
    if (r.seq.size() < rules.minlen) continue;
    if (rules.maxlen != 0 && r.seq.size() > rules.maxlen) continue;
    kept.push_back(r);
  }
  return kept;
}

// Deterministic letters and lengths, so a failing case replays exactly.
struct TinyRng {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

// FASTA text of `count` records with lengths in [min_len, max_len], letters
// in lines of `line_width`, the given line end.
inline std::string MakeFasta(unsigned count, unsigned min_len, unsigned max_len,
                      unsigned line_width, const std::string &eol,
                      uint32_t seed) {
  static const char kLetters[] = "ACGTacgtN";
  TinyRng rng{seed};
  std::string text;
  for (unsigned i = 0; i < count; ++i) {
    text += ">r" + std::to_string(i) + "\tdesc " + std::to_string(i) + eol;
    const unsigned len = min_len + rng.Next() % (max_len - min_len + 1);
    for (unsigned j = 0; j < len; ++j) {
      text += kLetters[rng.Next() % 9];
      if ((j + 1) % line_width == 0 || j + 1 == len) text += eol;
    }
  }
  return text;
}

inline void ExpectSameRecords(const std::vector<FastaRecord> &expected,
                       const std::vector<FastaRecord> &got,
                       const std::string &what) {
  ASSERT_EQ(expected.size(), got.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(expected[i].label, got[i].label) << what << " record " << i;
    ASSERT_EQ(expected[i].seq, got[i].seq) << what << " record " << i;
  }
}

// What a run with the options parsed last gives the reader: the tests set
// the options as a user would, on a command line.
inline FastaReadOptions RunReadOptions() {
  FastaReadOptions options;
  options.MinLength = opt_minlen;
  options.MaxLength = opt_maxlen;
  options.TruncLabels = opt_trunclabels;
  return options;
}

// Redirects file descriptor 2 into a temporary file for its lifetime.
class StderrCapture {
 public:
  StderrCapture() {
    fflush(stderr);
    path_ = testing_support::MakeTempDir() + "/stderr";
    saved_fd_ = dup(2);
    FILE *f = fopen(path_.c_str(), "w");
    dup2(fileno(f), 2);
    fclose(f);
  }
  ~StderrCapture() { Restore(); }
  // Stops capturing and returns everything written meanwhile.
  std::string Text() {
    Restore();
    return testing_support::ReadFile(path_);
  }

 private:
  void Restore() {
    if (saved_fd_ < 0) return;
    fflush(stderr);
    dup2(saved_fd_, 2);
    close(saved_fd_);
    saved_fd_ = -1;
  }
  std::string path_;
  int saved_fd_ = -1;
};

// Routes Log() into a file for its lifetime.
class LogCapture {
 public:
  LogCapture() {
    path_ = testing_support::MakeTempDir() + "/log";
    file_ = fopen(path_.c_str(), "w+");
    SetLogStream(file_);
  }
  ~LogCapture() { Stop(); }
  std::string Text() {
    Stop();
    return testing_support::ReadFile(path_);
  }

 private:
  void Stop() {
    if (file_ == nullptr) return;
    SetLogStream(nullptr);
    fclose(file_);
    file_ = nullptr;
  }
  std::string path_;
  FILE *file_ = nullptr;
};

// Quotes text for the POSIX extended expressions of death tests.
inline std::string RegexQuote(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
      out += '\\';
    out += c;
  }
  return out;
}

// The "---Fatal error---" line of a Die report, as a death-test pattern.
inline std::string FatalPattern(const std::string &message) {
  return "---Fatal error---\n" + RegexQuote(message) + "\n";
}

// Reader tests start from default options, the 16 MiB buffer and a fresh
// bad-byte warning, and write their files into a folder of their own.
class SFastaFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ParseOptionsForTest({"mivra", "--quiet"});
    SetSFastaBufferSizeForTest(0);
    ResetSFastaWarningForTest();
    dir_ = testing_support::MakeTempDir();
  }
  void TearDown() override { SetSFastaBufferSizeForTest(0); }

  std::string Write(const std::string &name, const std::string &content) {
    const std::string path = dir_ + "/" + name;
    testing_support::WriteFile(path, content);
    return path;
  }

  std::string dir_;
};

}  // namespace seq_test
