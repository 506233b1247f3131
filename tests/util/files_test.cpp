/*
 * Runs the stdio wrappers from util/files.h against real temporary files and special devices. It
 * covers line reading and its line-end handling, positioned and whole-file reads and writes, size
 * and position queries, renaming and deletion, and the fatal exit each wrapper takes when the
 * system refuses an operation. Each death test first calls ParseOptionsForTest with only the
 * program name. It then checks exit code 1 and matches stderr against a regular expression ending
 * in "\n$", so the expected message must be the last line written. The /dev/full cases rely on
 * that device refusing every write with "No space left on device".
 */
#include "util/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "util/log.h"
#include "util/options.h"
#include "util_test_helpers.h"

namespace {

using testing_support::FileExists;
using testing_support::MakeTempDir;
using testing_support::ReadFile;
using testing_support::WriteFile;
using util_test::Quote;

// Each call makes a fresh temporary folder, so paths from separate calls never collide even though
// the file inside is always named file.
std::string WriteTempFile(const std::string &content) {
  std::string path = MakeTempDir() + "/file";
  WriteFile(path, content);
  return path;
}

// Split keeps empty fields between separators but drops a trailing one. Log text ending in a
// newline therefore gives no empty last element, and lines.back() is the last written line.
std::vector<std::string> SplitLines(const std::string &text) {
  std::vector<std::string> lines;
  Split(text, lines, '\n');
  return lines;
}

TEST(Files, ReadLineStdioFileLineEnds) {
  const struct {
    const char *content;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},       {"a\r\nb", {"a", "b"}}, {"\n\n", {"", ""}},
      {"x\n", {"x"}}, {"\r\n", {""}},         {"a\rb\r\n\rc\n", {"ab", "c"}},
  };
  // Every carriage return is dropped wherever it sits, not only before a newline: "a\rb\r\n" reads
  // as ab and "\rc\n" as c. A last line without a newline still counts ("a\r\nb" gives a, b), and
  // an empty file gives no lines.
  for (const auto &c : cases) {
    FILE *f = OpenStdioFile(WriteTempFile(c.content));
    std::vector<std::string> lines;
    std::string line = "stale";
    while (ReadLineStdioFile(f, line)) lines.push_back(line);
    // The read that returns false also clears the string, so "stale" must not survive past the
    // last line.
    EXPECT_EQ(line, "");
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.content);
    CloseStdioFile(f);
  }
}

TEST(Files, ReadLineIntoBufferStripsOneLineEnd) {
  FILE *f = OpenStdioFile(WriteTempFile("ab\r\n\ncd\n"));
  char buffer[16];
  std::vector<std::string> lines;
  // Only one line end is removed per line: "ab\r\n" gives ab, and the following bare "\n" gives an
  // empty line rather than being merged into the previous one.
  while (ReadLineStdioFile(f, buffer, int(sizeof(buffer))))
    lines.push_back(buffer);
  EXPECT_EQ(lines, (std::vector<std::string>{"ab", "", "cd"}));
  CloseStdioFile(f);
}

TEST(FilesDeathTest, ReadLineIntoBufferNeedsAWholeLine) {
  ParseOptionsForTest({"mivra"});
  const char *message =
      "ReadLineStdioFile: line too long or missing end-of-line";
  // With an 8-byte buffer, the first text never reaches a newline and the second is 23 bytes long;
  // both must end the process with the same message.
  for (const char *content : {"no newline", "longer than the buffer\n"}) {
    std::string path = WriteTempFile(content);
    EXPECT_EXIT(
        {
          char buffer[8];
          ReadLineStdioFile(OpenStdioFile(path), buffer, int(sizeof(buffer)));
        },
        ::testing::ExitedWithCode(1), std::string(message) + "\n$");
  }
}

TEST(Files, GetFileSizeKeepsThePosition) {
  FILE *f = OpenStdioFile(WriteTempFile(std::string(1000, 'x')));
  SetStdioFilePos(f, 100);
  EXPECT_EQ(GetFileSize(f), 1000);
  EXPECT_EQ(GetStdioFilePos(f), 100);
  CloseStdioFile(f);
  // A null stream is accepted and closing it does not exit.
  CloseStdioFile(nullptr);
}

TEST(Files, WriteReadPositionedAndWholeFile) {
  std::string dir = MakeTempDir();
  std::string path = dir + "/data.bin", renamed = dir + "/renamed.bin";
  FILE *f = CreateStdioFile(path);
  WriteStdioFile(f, "hello world", 11);
  // The positioned write replaces byte 6 only, turning "world" into "World" without changing the
  // length.
  WriteStdioFile(f, 6, "W", 1);
  // Zeroing all 12 bytes leaves a terminator after the 11 bytes read, which EXPECT_STREQ needs.
  char buffer[12] = {};
  ReadStdioFile(f, 0, buffer, 11);
  EXPECT_STREQ(buffer, "hello World");
  // A positioned read leaves the stream at the end of the bytes read, here offset 0 plus 11.
  EXPECT_EQ(GetStdioFilePos(f), 11);
  FlushStdioFile(f);
  CloseStdioFile(f);

  RenameStdioFile(path, renamed);
  EXPECT_FALSE(FileExists(path));
  int64_t size = -1;
  unsigned char *data = ReadAllStdioFile(renamed, size);
  EXPECT_EQ(size, 11);
  EXPECT_EQ(std::string((char *)data, size_t(size)), "hello World");
  // The whole-file buffer is released by the caller with free.
  free(data);
  DeleteStdioFile(renamed);
  EXPECT_FALSE(FileExists(renamed));
}

// Descriptors above the buffer table's 255 slots keep default buffering,
// and slots are reused as streams come and go.
TEST(Files, ManyStreamsAtOnce) {
  struct rlimit limit;
  getrlimit(RLIMIT_NOFILE, &limit);
  // 300 streams at once, plus the descriptors already open, need a limit well above 300, hence the
  // margin to 400.
  if (limit.rlim_cur < 400) GTEST_SKIP() << "open-file limit below 400";
  std::string path = WriteTempFile("line\n");
  // The second round opens another 300 only after all of the first round's streams are closed, so
  // it runs on the freed slots.
  for (int round = 0; round < 2; ++round) {
    std::vector<FILE *> streams;
    for (int i = 0; i < 300; ++i) streams.push_back(OpenStdioFile(path));
    for (FILE *f : streams) {
      std::string line;
      ASSERT_TRUE(ReadLineStdioFile(f, line));
      EXPECT_EQ(line, "line");
      CloseStdioFile(f);
    }
  }
}

TEST(FilesDeathTest, FailuresNameTheOperation) {
  ParseOptionsForTest({"mivra"});
  std::string dir = MakeTempDir();
  std::string missing = dir + "/absent.fa";
  std::string no_dir = dir + "/no/such/dir.fa";
  const std::string enoent = ", errno=2 No such file or directory\n$";
  EXPECT_EXIT(OpenStdioFile(missing), ::testing::ExitedWithCode(1),
              "\n---Fatal error---\nCannot open " + Quote(missing) + enoent);
  EXPECT_EXIT(CreateStdioFile(no_dir), ::testing::ExitedWithCode(1),
              "\n---Fatal error---\nCannot create " + Quote(no_dir) + enoent);
  EXPECT_EXIT(DeleteStdioFile(missing), ::testing::ExitedWithCode(1),
              "\nremove\\(" + Quote(missing) + "\\) failed" + enoent);
  int64_t size = 0;
  EXPECT_EXIT(ReadAllStdioFile(missing, size), ::testing::ExitedWithCode(1),
              "\nReadAllStdioFile:Cannot open " + Quote(missing) + "\n$");
  std::string path = WriteTempFile("0123456789");
  // Seeking to -1 fails; the message reports fseek's return value of -1 and the position 0 the
  // stream stayed at.
  EXPECT_EXIT(SetStdioFilePos(OpenStdioFile(path), -1),
              ::testing::ExitedWithCode(1),
              "\nSetStdioFilePos\\(-1\\) failed, Ok=-1 NewPos=0\n$");
  // A null stream is refused before any read, with a message naming f=NULL instead of a file.
  EXPECT_EXIT(ReadStdioFile(nullptr, nullptr, 1), ::testing::ExitedWithCode(1),
              "\nReadStdioFile failed, f=NULL\n$");
}

// Reads, writes and closes that the system refuses name the file and give
// the system's reason, whichever call meets the failure first.
TEST(FilesDeathTest, FailuresNameTheFileAndTheReason) {
  ParseOptionsForTest({"mivra"});
  const std::string dir = MakeTempDir();
  const std::string full = ": No space left on device\n$";
  const std::string big(100000, 'A');
  const struct {
    const char *what;
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {"buffered write, then close",
       [] {
         // The short write fits in the stdio buffer, so the refusal first appears when the close
         // flushes it.
         FILE *f = CreateStdioFile("/dev/full");
         fputs(">sp0\nACGT\n", f);
         CloseStdioFile(f);
       },
       "Cannot write /dev/full" + full},
      {"write larger than the buffer",
       [&] {
         // 100000 bytes exceed the stream buffer, so the refusal is met inside the write call
         // itself.
         WriteStdioFile(CreateStdioFile("/dev/full"), big.data(), int(big.size()));
       },
       "Cannot write /dev/full" + full},
      {"flush",
       [] {
         FILE *f = CreateStdioFile("/dev/full");
         fputs("x", f);
         FlushStdioFile(f);
       },
       "Cannot write /dev/full" + full},
      {"line from a folder",
       [&] {
         std::string line;
         // Opening a folder for reading succeeds; only the first read fails with "Is a directory".
         ReadLineStdioFile(OpenStdioFile(dir), line);
       },
       "Cannot read " + Quote(dir) + ": Is a directory\n$"},
  };
  for (const auto &c : cases)
    EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1),
                "\n---Fatal error---\n" + c.message)
        << c.what;
}

// A short read dumps the stream's state to the log before the fatal block.
TEST(FilesDeathTest, ShortReadLogsTheStreamState) {
  ParseOptionsForTest({"mivra"});
  std::string data_path = WriteTempFile("0123456789");
  std::string log_path = MakeTempDir() + "/run.log";
  EXPECT_EXIT(
      {
        SetLogStream(CreateStdioFile(log_path));
        FILE *f = OpenStdioFile(data_path);
        char buffer[20];
        errno = 0;
        ReadStdioFile(f, buffer, 20);
      },
      ::testing::ExitedWithCode(1),
      "\nCannot read " + Quote(data_path) +
          ": it ended after 10 of the 20 bytes expected\n$");
  std::vector<std::string> lines = SplitLines(ReadFile(log_path));
  ASSERT_GE(lines.size(), 8u);
  // The first state line prints the stream pointer in hexadecimal, so only its fixed prefix is
  // compared; the next line's descriptor number varies and is likewise checked only by prefix.
  EXPECT_EQ(lines[0].substr(0, 13), "FILE *     0x");
  EXPECT_EQ(lines[1].substr(0, 11), "fileno     ");
  // The state is read after the zero seek, which clears end-of-file.
  EXPECT_EQ(lines[2], "feof       0");
  EXPECT_EQ(lines[3], "ferror     0");
  // 10 is where the read stopped, at the end of the 10-byte file.
  EXPECT_EQ(lines[4], "ftell      10");
  EXPECT_EQ(lines[5], "fseek      0");
  // An empty line separates the stream state from the error message that follows it in the log.
  EXPECT_EQ(lines[6], "");
  // The log carries the path as given, while stderr carries it through Quote.
  EXPECT_EQ(lines.back(), "Cannot read " + data_path +
                             ": it ended after 10 of the 20 bytes expected");
}

}  // namespace
