// The line reader gives the same lines from a file, read in 1 MiB blocks,
// as from the same text in memory, and both the same as a plain split:
// across block ends, for a line longer than a block, with CRLF line ends,
// blank lines and a last line without its line end; the same again from
// gzip data and through a pipe. A line past the bound ends the run naming
// the file and the line, before the buffer grows past the bound.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/line_reader.h"
#include "support/test_files.h"
#include "util/util_test_helpers.h"

namespace {

std::vector<std::string> PlainSplit(const std::string &text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    begin = end + 1;
  }
  return lines;
}

std::vector<std::string> AllLines(io::LineReader &reader) {
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.Next(line)) {
    lines.emplace_back(line);
    EXPECT_EQ(reader.LineNumber(), lines.size());
  }
  return lines;
}

// One gzip member holding `text`, as zlib writes it.
std::string Gzip(const std::string &text) {
  z_stream z = {};
  constexpr int kGzipWindowBits = 15 + 16;
  if (deflateInit2(&z, 6, Z_DEFLATED, kGzipWindowBits, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&z, uLong(text.size())), '\0');
  z.next_in = (Bytef *)text.data();
  z.avail_in = uInt(text.size());
  z.next_out = (Bytef *)&out[0];
  z.avail_out = uInt(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END)
    throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(LineReader, FileInBlocksReadsLikeTextInMemory) {
  std::string text;
  // Lines of every length from 0 to 1,000 letters put the block ends at
  // every offset within a line, a '\r' among them.
  for (unsigned length = 0; length < 1000 && text.size() < (5u << 20);
       length = (length + 7) % 1000) {
    text += std::string(length, char('a' + length % 26));
    text += length % 3 == 0 ? "\r\n" : "\n";
    if (text.size() > (3u << 20) && text.size() < (3u << 20) + 1000)
      text += std::string(5u << 19, 'L') + "\n";  // 2.5 MiB: grows the buffer
  }
  text += "\n\nlast line\twithout end";
  const std::string dir = testing_support::MakeTempDir();
  const std::string path = dir + "/lines.txt";
  testing_support::WriteFile(path, text);
  testing_support::WriteFile(dir + "/lines.gz", Gzip(text));

  io::LineReader from_text = io::LineReader::OfText(text, "text");
  const std::vector<std::string> expected = PlainSplit(text);
  EXPECT_TRUE(AllLines(from_text) == expected);
  // No diff of megabytes on failure: the sizes say enough.
  for (const std::string &name : {path, dir + "/lines.gz"}) {
    io::LineReader from_file = io::LineReader::OfFile(name);
    const std::vector<std::string> file_lines = AllLines(from_file);
    EXPECT_TRUE(file_lines == expected) << name;
    EXPECT_EQ(file_lines.size(), expected.size()) << name;
  }
  size_t longest = 0;
  for (const std::string &line : expected)
    longest = std::max(longest, line.size());
  EXPECT_EQ(longest, 5u << 19);
}

// A pipe cannot seek or tell its size: the same lines all the same, plain
// or gzip.
TEST(LineReader, PipeReadsLikeAFile) {
  const std::string text = "a\tb\r\n\nthird line\nlast";
  for (const std::string &bytes : {text, Gzip(text)}) {
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    ASSERT_EQ(ssize_t(bytes.size()), write(fds[1], bytes.data(), bytes.size()));
    close(fds[1]);
    io::LineReader lines =
        io::LineReader::OfFile("/proc/self/fd/" + std::to_string(fds[0]));
    EXPECT_TRUE(AllLines(lines) == PlainSplit(text));
    close(fds[0]);
  }
}

TEST(LineReader, EmptyInputHasNoLines) {
  std::string_view line;
  io::LineReader empty = io::LineReader::OfText("", "empty");
  EXPECT_FALSE(empty.Next(line));
}

// Lines up to the bound are read whole, a '\r' before the '\n' not counted;
// one byte more is fatal, in the middle of the data and as the last line,
// from a file and from text alike.
TEST(LineReaderDeathTest, LineLongerThanTheBound) {
  constexpr size_t kBound = 100;
  const std::string longest(kBound, 'x');
  const std::string ok = "a\n" + longest + "\n" + longest + "\r\n" + longest;
  const std::string dir = testing_support::MakeTempDir();
  testing_support::WriteFile(dir + "/ok.txt", ok);
  io::LineReader from_file = io::LineReader::OfFile(dir + "/ok.txt", kBound);
  EXPECT_TRUE(AllLines(from_file) == PlainSplit(ok));
  io::LineReader from_text = io::LineReader::OfText(ok, "ok", kBound);
  EXPECT_TRUE(AllLines(from_text) == PlainSplit(ok));

  const struct {
    std::string text;
    unsigned line;
  } cases[] = {
      {"a\nb\n" + longest + "y\nc\n", 3},
      {"a\n" + longest + "y", 2},
      {longest + "y\r\n", 1},
      // Far past the bound: the reader stops at the bound, not at the end.
      {std::string(50 * kBound, 'z'), 1},
  };
  for (const auto &c : cases) {
    const std::string path = dir + "/long.txt";
    testing_support::WriteFile(path, c.text);
    const std::string message = "Line " + std::to_string(c.line) + " of " +
                                path + " is longer than 100 bytes";
    auto read_file = [&] {
      io::LineReader lines = io::LineReader::OfFile(path, kBound);
      AllLines(lines);
    };
    EXPECT_EXIT(read_file(), ::testing::ExitedWithCode(1),
                "---Fatal error---\n" + util_test::Quote(message) + "\n$");
    auto read_text = [&] {
      io::LineReader lines = io::LineReader::OfText(c.text, path, kBound);
      AllLines(lines);
    };
    EXPECT_EXIT(read_text(), ::testing::ExitedWithCode(1),
                "---Fatal error---\n" + util_test::Quote(message) + "\n$");
  }
}

// A device that never ends a line is stopped at the bound.
TEST(LineReaderDeathTest, EndlessDeviceStopsAtTheBound) {
  auto read_zeros = [] {
    io::LineReader lines = io::LineReader::OfFile("/dev/zero", 4096);
    AllLines(lines);
  };
  EXPECT_EXIT(read_zeros(), ::testing::ExitedWithCode(1),
              "---Fatal error---\nLine 1 of /dev/zero is longer than 4096 "
              "bytes\n$");
}

}  // namespace
