#include "eval/line_reader.h"

#include <cerrno>
#include <cstring>

#include "util/log.h"

namespace eval {

namespace {

// Large enough that a refill costs little beside the parsing it feeds; a
// longer line grows the buffer.
constexpr size_t kBlockBytes = size_t(1) << 20;

}  // namespace

LineReader::LineReader(std::string_view text) : at_end_(true), data_(text) {}

LineReader::LineReader(FILE *file, const std::string &name)
    : file_(file), name_(name), buffer_(kBlockBytes, '\0') {
  data_ = std::string_view(buffer_.data(), 0);
}

// Keeps the unfinished line, moved to the front, and reads after it.
void LineReader::Refill() {
  const size_t kept = data_.size() - pos_;
  memmove(buffer_.data(), buffer_.data() + pos_, kept);
  pos_ = 0;
  if (kept == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  const size_t got =
      fread(buffer_.data() + kept, 1, buffer_.size() - kept, file_);
  if (got == 0) {
    if (ferror(file_)) {
      const int error = errno;
      Die("Cannot read %s, errno=%d %s", name_.c_str(), error, strerror(error));
    }
    at_end_ = true;
  }
  data_ = std::string_view(buffer_.data(), kept + got);
}

bool LineReader::Next(std::string_view &line) {
  for (;;) {
    const size_t end = data_.find('\n', pos_);
    if (end != std::string_view::npos) {
      line = data_.substr(pos_, end - pos_);
      pos_ = end + 1;
      break;
    }
    if (at_end_) {
      if (pos_ >= data_.size()) return false;
      line = data_.substr(pos_);  // the last line, without a line end
      pos_ = data_.size();
      break;
    }
    Refill();
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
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
