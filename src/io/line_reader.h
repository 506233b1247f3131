// Lines of the tab-separated tables of this module, from a file or from text
// in memory. A file is read in blocks into one buffer that is reused: a truth
// table of 100,000 rows is a few hundred megabytes, and neither holding it
// whole nor reading it a byte at a time would do.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace io {

class LineReader {
  struct FileTag {};  // a path and a text would otherwise both convert

 public:
  // The lines of `text`, which must outlive the reader.
  static LineReader OfText(std::string_view text) { return LineReader(text); }
  // The lines of a file, open while the reader lives (closed by its
  // destructor, so that a fatal error caught by a test harness leaves no
  // stream behind).
  static LineReader OfFile(const std::string &path) {
    return LineReader(path, FileTag());
  }
  ~LineReader();
  LineReader(const LineReader &) = delete;
  LineReader &operator=(const LineReader &) = delete;

  // The next line without its line end; a '\r' before the '\n' is dropped,
  // so files written on Windows read the same. Valid until the next call.
  bool Next(std::string_view &line);
  unsigned LineNumber() const { return line_number_; }  // 1-based, last given

 private:
  explicit LineReader(std::string_view text);
  LineReader(const std::string &path, FileTag);
  void Refill();

  FILE *file_ = nullptr;
  std::string path_;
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
