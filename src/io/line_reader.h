// Lines of the text files the program reads (the tab-separated tables, the
// detector's calls, --abfile), from a file, a pipe or gzip data (through a
// ByteSource), or from text in memory. A file is read in blocks into one
// buffer that is reused: a truth table of 100,000 rows is a few hundred
// megabytes, and neither holding it whole nor reading it a byte at a time
// would do.
//
// A line has a bound: a device such as /dev/zero, or a binary file given by
// mistake, would otherwise grow the buffer until memory runs out. A longer
// line ends the run naming the file and the line.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_source.h"

namespace io {

// The longest line any reader takes: well above the longest truth-table row
// (a record of the 16 MiB the FASTA reader holds, twice over, and its label).
constexpr size_t kMaxLineBytes = size_t(64) << 20;

class LineReader {
 public:
  // The lines of `text`, which must outlive the reader; `name` names it in
  // messages.
  static LineReader OfText(std::string_view text, const std::string &name,
                           size_t max_line = kMaxLineBytes) {
    return LineReader(text, name, max_line);
  }
  // The lines of a file, a pipe or gzip data, open while the reader lives
  // (closed by its destructor, so that a fatal error caught by a test
  // harness leaves no stream behind).
  static LineReader OfFile(const std::string &path,
                           size_t max_line = kMaxLineBytes);
  // The lines of a source already open, from its next byte (a reader that
  // peeked at the start of the data to learn its shape hands it on).
  static LineReader OfSource(ByteSource &&source,
                             size_t max_line = kMaxLineBytes) {
    return LineReader(std::move(source), max_line);
  }
  ~LineReader();
  LineReader(const LineReader &) = delete;
  LineReader &operator=(const LineReader &) = delete;

  // The next line without its line end; a '\r' before the '\n' is dropped,
  // so files written on Windows read the same. Valid until the next call.
  // A line longer than the bound is fatal.
  bool Next(std::string_view &line);
  unsigned LineNumber() const { return line_number_; }  // 1-based, last given

 private:
  LineReader(std::string_view text, const std::string &name, size_t max_line);
  LineReader(ByteSource &&source, size_t max_line);
  void Refill();
  [[noreturn]] void LineTooLong() const;

  std::unique_ptr<ByteSource> source_;  // null for text in memory
  std::string name_;
  size_t max_line_;
  bool at_end_ = false;
  // Left uninitialised: only the bytes read into it are ever touched, so a
  // small file costs one page, not the whole block.
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  std::string_view data_;  // the bytes held: the text, or the buffer's start
  size_t pos_ = 0;  // first byte of data_ not handed out
  unsigned line_number_ = 0;
};

// Fields of one line split at every tab (an empty line is one empty field).
void SplitTabs(std::string_view line, std::vector<std::string_view> &fields);

}  // namespace io
