#include "io/line_reader.h"

#include <cerrno>
#include <cstring>

#include "util/files.h"
#include "util/log.h"

namespace io {

namespace {

// Large enough that a refill costs little beside the parsing it feeds; a
// longer line grows the buffer.
constexpr size_t kBlockBytes = size_t(1) << 20;

}  // namespace

LineReader::LineReader(std::string_view text) : at_end_(true), data_(text) {}

LineReader::LineReader(const std::string &path, FileTag)
    : file_(OpenStdioFile(path)),
      path_(path),
      buffer_(new char[kBlockBytes]),
      capacity_(kBlockBytes),
      data_(buffer_.get(), 0) {}

LineReader::~LineReader() { CloseStdioFile(file_); }

// Keeps the unfinished line, moved to the front, and reads after it.
void LineReader::Refill() {
  const size_t kept = data_.size() - pos_;
  if (kept == capacity_) {
    std::unique_ptr<char[]> larger(new char[2 * capacity_]);
    memcpy(larger.get(), buffer_.get() + pos_, kept);
    buffer_ = std::move(larger);
    capacity_ *= 2;
  } else {
    memmove(buffer_.get(), buffer_.get() + pos_, kept);
  }
  pos_ = 0;
  const size_t got = fread(buffer_.get() + kept, 1, capacity_ - kept, file_);
  if (got == 0) {
    if (ferror(file_)) {
      const int error = errno;
      Die("Cannot read %s, errno=%d %s", path_.c_str(), error, strerror(error));
    }
    at_end_ = true;
  }
  data_ = std::string_view(buffer_.get(), kept + got);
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

}  // namespace io
