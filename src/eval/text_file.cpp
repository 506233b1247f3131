/*
 * Loads a whole table file into one string and splits it into lines and tab-separated fields, all
 * views into that string, so the string must outlive every line and field.
 */
#include "eval/text_file.h"

#include <cstdio>

#include "util/files.h"
#include "util/log.h"

namespace eval {

std::string ReadTextFile(const std::string &path) {
  FILE *f = OpenStdioFile(path);
  const int64_t size = GetFileSize(f);
  // The stdio layer reads in int-sized blocks.
  constexpr int64_t kMaxBytes = 0x7fffffff;
  // Larger files are refused before any byte is allocated or read.
  if (size > kMaxBytes) Die("%s is too big to read (%lld bytes)", path.c_str(),
                            (long long)size);
  std::string text(size_t(size), '\0');
  if (size > 0) ReadStdioFile(f, text.data(), int(size));
  CloseStdioFile(f);
  return text;
}

bool LineSplitter::Next(std::string_view &line) {
  // A text ending in '\n' yields no empty last line: pos_ then equals the size, and this returns
  // false.
  if (pos_ >= text_.size()) return false;
  size_t end = text_.find('\n', pos_);
  if (end == std::string_view::npos) end = text_.size();
  line = text_.substr(pos_, end - pos_);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos_ = end + 1;
  ++line_number_;
  return true;
}

void SplitTabs(std::string_view line, std::vector<std::string_view> &fields) {
  fields.clear();
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

}  // namespace eval
