// SFasta over sources other than a plain file: gzip data (one member or
// several), a pipe, and gzip through a pipe; damaged gzip data; and the
// reader options, which come from the caller and not from the command line.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "seq/seqdb.h"
#include "seq/sfasta.h"
#include "seq_test_support.h"
#include "support/test_files.h"
#include "util/options.h"

using seq_test::ExpectSameRecords;
using seq_test::FastaRecord;
using seq_test::FatalPattern;
using seq_test::MakeFasta;
using seq_test::ReferenceRead;
using seq_test::ReferenceRules;
using seq_test::StderrCapture;

namespace {

// One gzip member holding `text`, as zlib writes it.
std::string Gzip(const std::string &text, int level = 6) {
  z_stream z = {};
  constexpr int kGzipWindowBits = 15 + 16;
  if (deflateInit2(&z, level, Z_DEFLATED, kGzipWindowBits, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&z, uLong(text.size())), '\0');
  z.next_in = (Bytef *)text.data();
  z.avail_in = uInt(text.size());
  z.next_out = (Bytef *)&out[0];
  z.avail_out = uInt(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// How the bytes of a FASTA text reach the reader.
enum class Source { kPlain, kGzip, kGzipMembers, kPipe, kGzipPipe };

struct SourceCase {
  const char *name;
  Source source;
};

class SFastaSourceTest : public seq_test::SFastaFixture {
 protected:
  void TearDown() override {
    for (int fd : pipe_ends_) close(fd);
    SFastaFixture::TearDown();
  }

  // The bytes to store for `text`: plain, or gzip; two members split
  // inside a record, as "gzip -c a b" would write them.
  static std::string Stored(const std::string &text, Source source) {
    switch (source) {
      case Source::kPlain:
      case Source::kPipe:
        return text;
      case Source::kGzipMembers: {
        const size_t half = text.size() / 2;
        return Gzip(text.substr(0, half)) + Gzip(text.substr(half), 1);
      }
      default:
        return Gzip(text);
    }
  }

  // A name the reader can open for `text` stored as `source`. A pipe gets
  // its bytes now and its write end closed, so it needs no writer thread;
  // the texts here fit in the pipe's capacity.
  std::string Input(const std::string &text, Source source) {
    const std::string bytes = Stored(text, source);
    if (source != Source::kPipe && source != Source::kGzipPipe)
      return Write("in", bytes);
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    EXPECT_LT(bytes.size(), 65536u) << "the pipe would block";
    EXPECT_EQ(ssize_t(bytes.size()), write(fds[1], bytes.data(), bytes.size()));
    close(fds[1]);
    pipe_ends_.push_back(fds[0]);
    return "/proc/self/fd/" + std::to_string(fds[0]);
  }

  std::vector<int> pipe_ends_;
};

std::vector<FastaRecord> ReadAll(const std::string &path,
                                 const FastaReadOptions &options) {
  SFasta reader;
  reader.Open(path, options);
  std::vector<FastaRecord> records;
  while (const char *seq = reader.GetNextSeq())
    records.push_back({reader.m_Label, std::string(seq, reader.m_SeqLength)});
  return records;
}

class SourceSweep : public SFastaSourceTest,
                    public ::testing::WithParamInterface<SourceCase> {};

TEST_P(SourceSweep, RecordsSpanningEveryRefillBoundaryReadWhole) {
  // As for plain files: records of at most 40 bytes, and every buffer size
  // from 41 bytes puts the cut at every offset inside a record.
  FastaReadOptions options;
  options.MinLength = 0;
  ReferenceRules rules;
  rules.minlen = 0;
  const Source source = GetParam().source;
  const bool piped = source == Source::kPipe || source == Source::kGzipPipe;
  for (const std::string eol : {"\n", "\r\n"}) {
    const std::string text = MakeFasta(60, 0, 12, 5, eol, 7);
    const std::vector<FastaRecord> expected = ReferenceRead(text, rules);
    const std::string file = piped ? "" : Input(text, source);
    for (unsigned size = 41; size <= 160; ++size) {
      SetSFastaBufferSizeForTest(size);
      ExpectSameRecords(expected,
                        ReadAll(piped ? Input(text, source) : file, options),
                        "buffer " + std::to_string(size) + " eol " +
                            std::to_string(eol.size()));
    }
  }
}

TEST_P(SourceSweep, MessagesAsForAPlainFile) {
  struct Case {
    unsigned buffer_size;
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {0, "ACGT\n>a\nACGT\n", "Input is not FASTA file"},
      {64, ">a\nACGTACGTAC\n>b\n" + std::string(70, 'G') + "\n>c\nAC\n",
       "Sequence too long (pos=14, bytes=64)"},
  };
  for (const Case &c : cases) {
    SetSFastaBufferSizeForTest(c.buffer_size);
    const std::string path = Input(c.text, GetParam().source);
    EXPECT_EXIT(ReadAll(path, FastaReadOptions()),
                ::testing::ExitedWithCode(1), FatalPattern(c.message));
  }
}

// The same for files other tools wrote: the messages name the file.
TEST_P(SourceSweep, ForgivingMessagesAsForAPlainFile) {
  struct Case {
    unsigned buffer_size;
    std::string text;
    std::string message;  // after the file name
  };
  const std::vector<Case> cases = {
      {0, "ACGT\n>a\nACGT\n",
       " (the first line that is not blank or a ';' comment does not start "
       "with '>')"},
      {64, ">a\nACGTACGTAC\n>b\n" + std::string(70, 'G') + "\n>c\nAC\n",
       " is longer than 64 bytes, more than a FASTA record may take up"},
  };
  FastaReadOptions options;
  options.Forgiving = true;
  options.MaxLength = 0;
  for (const Case &c : cases) {
    SetSFastaBufferSizeForTest(c.buffer_size);
    const std::string path = Input(c.text, GetParam().source);
    const std::string message =
        c.buffer_size == 0 ? "Input is not FASTA file: " + path + c.message
                           : "Record >b of " + path + c.message;
    EXPECT_EXIT(ReadAll(path, options), ::testing::ExitedWithCode(1),
                FatalPattern(message));
  }
}

// Records longer than the buffer are skipped by --maxlen as records that
// fit are: at every buffer size, from every source, the reader gives what a
// plain split of the text gives, and the same length-filter warning.
TEST_P(SourceSweep, RecordsLongerThanTheBufferSkippedLikeOthers) {
  const Source source = GetParam().source;
  const bool piped = source == Source::kPipe || source == Source::kGzipPipe;
  FastaReadOptions options;
  options.Forgiving = true;
  options.MinLength = 5;
  options.MaxLength = 30;
  ReferenceRules rules;
  rules.minlen = 5;
  rules.maxlen = 30;
  for (const std::string eol : {"\n", "\r\n"}) {
    // Lengths up to 300 in lines of 7 and of 500: many records are longer
    // than the smaller buffers, as one line or as many.
    const std::string text =
        MakeFasta(30, 0, 300, 7, eol, 11) + MakeFasta(30, 0, 300, 500, eol, 12);
    const std::vector<FastaRecord> expected = ReferenceRead(text, rules);
    SetSFastaBufferSizeForTest(0);
    StderrCapture whole_err;
    ReadAll(Input(text, Source::kPlain), options);
    const std::string warnings = whole_err.Text();
    ASSERT_NE(warnings.find("long sequences (--maxlen 30, longest "),
              std::string::npos)
        << warnings;
    const std::string file = piped ? "" : Input(text, source);
    // From 60 bytes every record --maxlen keeps fits (label, 30 letters and
    // their line ends); most of the others do not.
    for (unsigned size = 60; size <= 400; size += 7) {
      SetSFastaBufferSizeForTest(size);
      const std::string path = piped ? Input(text, source) : file;
      StderrCapture err;
      ExpectSameRecords(expected, ReadAll(path, options),
                        "buffer " + std::to_string(size));
      // The warnings name the file read; the counts are those of the
      // whole-buffer read.
      std::string got = err.Text();
      for (size_t at; (at = got.find(path)) != std::string::npos;)
        got.replace(at, path.size(), "FILE");
      std::string want = warnings;
      const std::string plain = dir_ + "/in";
      for (size_t at; (at = want.find(plain)) != std::string::npos;)
        want.replace(at, plain.size(), "FILE");
      ASSERT_EQ(want, got) << "buffer " << size;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceSweep,
    ::testing::Values(SourceCase{"Plain", Source::kPlain},
                      SourceCase{"Gzip", Source::kGzip},
                      SourceCase{"GzipTwoMembers", Source::kGzipMembers},
                      SourceCase{"Pipe", Source::kPipe},
                      SourceCase{"GzipThroughPipe", Source::kGzipPipe}),
    [](const ::testing::TestParamInfo<SourceCase> &info) {
      return std::string(info.param.name);
    });

TEST_F(SFastaSourceTest, LargeGzipFileAcrossTheSixteenMebibyteBuffer) {
  // About 18 MB of letters: the cut record moves to the front of the real
  // buffer once, and the progress runs through its range as for plain data.
  const std::string text = MakeFasta(12000, 1400, 1600, 60, "\n", 11);
  ASSERT_GT(text.size(), 16777216u);
  const std::string path = Write("big.fa.gz", Gzip(text, 1));
  SFasta reader;
  reader.Open(path, FastaReadOptions());
  EXPECT_EQ(0u, reader.GetPctDoneX10());
  std::vector<FastaRecord> got;
  unsigned previous = 0;
  while (const char *seq = reader.GetNextSeq()) {
    got.push_back({reader.m_Label, std::string(seq, reader.m_SeqLength)});
    const unsigned x10 = reader.GetPctDoneX10();
    EXPECT_GE(x10, previous);
    EXPECT_GE(x10, 1u);
    EXPECT_LE(x10, 998u);
    previous = x10;
  }
  ExpectSameRecords(ReferenceRead(text, ReferenceRules()), got, "large gzip");
  EXPECT_EQ(998u, reader.GetPctDoneX10());
  EXPECT_DOUBLE_EQ(100.0, reader.GetPctDone());
}

using SFastaSourceDeathTest = SFastaSourceTest;

TEST_F(SFastaSourceDeathTest, DamagedGzipNamesTheFile) {
  const std::string member = Gzip(MakeFasta(40, 50, 80, 60, "\n", 5));
  const size_t n = member.size();
  auto flipped = [&](size_t at) {
    std::string bytes = member;
    bytes[at] = char(bytes[at] ^ 0x55);
    return bytes;
  };
  struct Case {
    const char *what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"magic only", member.substr(0, 2)},
      {"header only", member.substr(0, 10)},
      {"cut inside the data", member.substr(0, n / 2)},
      {"trailer missing", member.substr(0, n - 8)},
      {"length cut short", member.substr(0, n - 1)},
      {"compressed byte changed", flipped(n / 2)},
      {"checksum changed", flipped(n - 6)},
      {"length changed", flipped(n - 2)},
      {"garbage after the member", member + "trailing text\n"},
      {"second member cut short", member + member.substr(0, 12)},
  };
  for (const Case &c : cases) {
    const std::string path = Write("bad.fa.gz", c.bytes);
    EXPECT_EXIT(ReadAll(path, FastaReadOptions()),
                ::testing::ExitedWithCode(1),
                FatalPattern("Corrupt or truncated gzip data in " + path))
        << c.what;
  }
}

TEST_F(SFastaSourceDeathTest, APipeCannotBeReadTwice) {
  // The alphabet test reads ahead and starts again: only a file can.
  const std::string path = Input(">a\nACGTACGTACGT\n", Source::kPipe);
  auto alphabet_test = [&]() {
    SFasta reader;
    reader.Open(path, FastaReadOptions());
    reader.IsNucleo();
  };
  EXPECT_EXIT(alphabet_test(), ::testing::ExitedWithCode(1),
              FatalPattern("Cannot read " + path +
                           " again from its start: not a regular file"));
}

TEST_F(SFastaSourceTest, PipeProgressShowsBytesNotAPercentage) {
  ParseOptionsForTest({"mivra"});  // progress on
  const std::string text = MakeFasta(30, 20, 40, 60, "\n", 9);
  const std::string path = Input(text, Source::kGzipPipe);
  SeqDB db;
  StderrCapture err;
  db.FromFasta(path, false, FastaReadOptions());
  const std::string progress = err.Text();
  std::vector<FastaRecord> got;
  for (unsigned i = 0; i < db.GetSeqCount(); ++i)
    got.push_back({db.GetLabel(i), std::string(db.GetSeq(i), db.GetSeqLength(i))});
  ExpectSameRecords(ReferenceRead(text, ReferenceRules()), got, "pipe");
  EXPECT_NE(std::string::npos, progress.find(" Reading ")) << progress;
  EXPECT_NE(std::string::npos, progress.find(" 30 sequences\n")) << progress;
  EXPECT_EQ(std::string::npos, progress.find('%')) << progress;
}

TEST_F(SFastaSourceTest, OptionsComeFromTheCallerNotTheCommandLine) {
  ParseOptionsForTest({"mivra", "--quiet", "--minlen", "50", "--maxlen", "60",
                       "--trunclabels"});
  const std::string path =
      Write("o.fa", ">short one\nACG\n>long one\n" + std::string(100, 'T') + "\n");
  FastaReadOptions options;
  options.MinLength = 0;
  options.MaxLength = 0;
  const std::vector<FastaRecord> expected = {
      {"short one", "ACG"}, {"long one", std::string(100, 'T')}};
  ExpectSameRecords(expected, ReadAll(path, options), "caller's options");
  SeqDB db;
  db.FromFasta(path, false, options);
  ASSERT_EQ(2u, db.GetSeqCount());
  EXPECT_STREQ("long one", db.GetLabel(1));
}

}  // namespace
