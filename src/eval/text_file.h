// Whole-file reading and line/tab splitting for the tab-separated tables of
// this module. Tables are read in one block: a truth table of 100,000 rows is
// a few hundred megabytes at most, and splitting it in memory is far faster
// than reading it a byte at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eval {

// The whole file; dies through the stdio layer when it cannot be read.
std::string ReadTextFile(const std::string &path);

// Hands out the lines of a text one by one, without their line end; a '\r'
// before the '\n' is dropped, so files written on Windows read the same.
class LineSplitter {
 public:
  explicit LineSplitter(std::string_view text) : text_(text) {}
  bool Next(std::string_view &line);
  unsigned LineNumber() const { return line_number_; }  // 1-based, last given

 private:
  std::string_view text_;
  size_t pos_ = 0;
  unsigned line_number_ = 0;
};

// Fields of one line split at every tab (an empty line is one empty field).
void SplitTabs(std::string_view line, std::vector<std::string_view> &fields);

}  // namespace eval
