// Lines of the tab-separated tables of this module, from a file or from text
// in memory. A file is read in blocks into one buffer that is reused: a truth
// table of 100,000 rows is a few hundred megabytes, and neither holding it
// whole nor reading it a byte at a time would do.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace eval {

class LineReader {
 public:
  // The lines of `text`, which must outlive the reader.
  explicit LineReader(std::string_view text);
  // The lines of an open stream (not closed here); `name` is for messages.
  LineReader(FILE *file, const std::string &name);

  // The next line without its line end; a '\r' before the '\n' is dropped,
  // so files written on Windows read the same. Valid until the next call.
  bool Next(std::string_view &line);
  unsigned LineNumber() const { return line_number_; }  // 1-based, last given

 private:
  void Refill();

  FILE *file_ = nullptr;
  std::string name_;
  bool at_end_ = false;
  std::string buffer_;
  std::string_view data_;  // the bytes held: the text, or the buffer's start
  size_t pos_ = 0;  // first byte of data_ not handed out
  unsigned line_number_ = 0;
};

// Fields of one line split at every tab (an empty line is one empty field).
void SplitTabs(std::string_view line, std::vector<std::string_view> &fields);

}  // namespace eval
