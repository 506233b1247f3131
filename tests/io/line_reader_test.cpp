// The line reader gives the same lines from a file, read in 1 MiB blocks,
// as from the same text in memory, and both the same as a plain split:
// across block ends, for a line longer than a block, with CRLF line ends,
// blank lines and a last line without its line end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "io/line_reader.h"
#include "support/test_files.h"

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
  const std::string path = testing_support::MakeTempDir() + "/lines.txt";
  testing_support::WriteFile(path, text);

  io::LineReader from_file = io::LineReader::OfFile(path);
  const std::vector<std::string> file_lines = AllLines(from_file);
  io::LineReader from_text = io::LineReader::OfText(text);
  const std::vector<std::string> expected = PlainSplit(text);
  EXPECT_TRUE(AllLines(from_text) == expected);
  EXPECT_TRUE(file_lines == expected);  // no diff of megabytes on failure
  EXPECT_EQ(file_lines.size(), expected.size());
  size_t longest = 0;
  for (const std::string &line : expected) longest = std::max(longest, line.size());
  EXPECT_EQ(longest, 5u << 19);
}

TEST(LineReader, EmptyInputHasNoLines) {
  std::string_view line;
  io::LineReader empty = io::LineReader::OfText("");
  EXPECT_FALSE(empty.Next(line));
}

}  // namespace
