#include "io/block_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "reads/fastq_test_files.h"
#include "support/test_files.h"

using namespace io;
using testing_support::ReadFile;

namespace {

// A text of many lines, crossing several block boundaries.
std::string Lines(size_t bytes) {
  std::string text;
  for (unsigned i = 0; text.size() < bytes; ++i)
    text += "@read" + std::to_string(i) + " 1:N:0:1\nACGTTGCA\n+\nIIIIIIII\n";
  return text;
}

void WriteLines(BlockWriter &writer, const std::string &text) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at) + 1;
    writer.text().append(text, at, end - at);
    writer.RecordDone();
    at = end;
  }
  writer.Finish();
}

// gzip members decompress to the text; the bytes are the same compressed in
// the background or not; the staging file is gone; an empty file is still a
// valid gzip file; plain files hold the text as it is.
TEST(BlockWriter, MembersHoldTheTextAndTheBytesDoNotDependOnThreads) {
  const std::string dir = testing_support::MakeTempDir();
  for (size_t bytes : {size_t(0), size_t(100), 3 * kBlockBytes + 17}) {
    SCOPED_TRACE(bytes);
    const std::string text = Lines(bytes);
    std::string compressed[2];
    for (int background = 0; background < 2; ++background) {
      const std::string path = dir + "/t" + std::to_string(background) + ".gz";
      BlockWriter writer(path, Compression::kGzip, background == 1);
      WriteLines(writer, text);
      EXPECT_FALSE(testing_support::FileExists(path + ".tmp"));
      EXPECT_EQ(fastq_test::ReadGzip(path), text);
      compressed[background] = ReadFile(path);
    }
    EXPECT_EQ(compressed[0], compressed[1]);
    EXPECT_EQ(system(("gzip -t " + dir + "/t0.gz").c_str()), 0);
    if (bytes > kBlockBytes) {
      EXPECT_LT(compressed[0].size(), text.size() / 4);
    }
    BlockWriter plain(dir + "/plain.txt", Compression::kPlain, true);
    WriteLines(plain, text);
    EXPECT_EQ(ReadFile(dir + "/plain.txt"), text);
  }
}

}  // namespace
