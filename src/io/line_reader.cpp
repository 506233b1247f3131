#include "io/line_reader.h"

#include <algorithm>
#include <cstring>

#include "util/log.h"

namespace io {

namespace {

// Large enough that a refill costs little beside the parsing it feeds; a
// longer line grows the buffer.
constexpr size_t kBlockBytes = size_t(1) << 20;
// The largest block one read asks for (the source counts in unsigned).
constexpr size_t kMaxReadBytes = size_t(1) << 30;

}  // namespace

LineReader::LineReader(std::string_view text, const std::string &name,
                       size_t max_line)
    : name_(name), max_line_(max_line), at_end_(true), data_(text) {}

LineReader::LineReader(ByteSource &&source, size_t max_line)
    : source_(new ByteSource(std::move(source))),
      name_(source_->GetFileName()),
      max_line_(max_line),
      // A line and its "\r\n" fit, so the bound is met before the buffer
      // grows past it.
      capacity_(std::min(kBlockBytes, max_line + 2)) {
  buffer_.reset(new char[capacity_]);
  data_ = std::string_view(buffer_.get(), 0);
}

LineReader LineReader::OfFile(const std::string &path, size_t max_line) {
  ByteSource source;
  source.Open(path);
  return LineReader(std::move(source), max_line);
}

LineReader::~LineReader() = default;

void LineReader::LineTooLong() const {
  Die("Line %u of %s is longer than %zu bytes", line_number_ + 1,
      name_.c_str(), max_line_);
}

// Keeps the unfinished line, moved to the front, and reads after it.
void LineReader::Refill() {
  const size_t kept = data_.size() - pos_;
  if (kept == capacity_) {
    const size_t larger_capacity = std::min(2 * capacity_, max_line_ + 2);
    std::unique_ptr<char[]> larger(new char[larger_capacity]);
    memcpy(larger.get(), buffer_.get() + pos_, kept);
    buffer_ = std::move(larger);
    capacity_ = larger_capacity;
  } else {
    memmove(buffer_.get(), buffer_.get() + pos_, kept);
  }
  pos_ = 0;
  const size_t asked = std::min(capacity_ - kept, kMaxReadBytes);
  const size_t got = source_->Read(buffer_.get() + kept, unsigned(asked));
  if (got < asked) at_end_ = true;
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
    // The unfinished line may still lose a '\r' at its end.
    if (data_.size() - pos_ > max_line_ + 1) LineTooLong();
    if (at_end_) {
      if (pos_ >= data_.size()) return false;
      line = data_.substr(pos_);  // the last line, without a line end
      pos_ = data_.size();
      break;
    }
    Refill();
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > max_line_) LineTooLong();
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
