// A streamed output file of the sequencing run (FASTQ, read truth): text is
// added record by record and leaves in blocks of about kBlockBytes, each
// compressed on its own into an independent gzip member. Members placed one
// after another are one valid gzip file, and block boundaries depend only on
// the text, so the bytes are the same whichever thread compresses them.
// The file is an output of the run (io/output_files.h): written under a
// staging name, so that a run that fails half way never leaves a file that
// looks complete.
#pragma once

#include <cstdio>
#include <future>
#include <string>

struct libdeflate_compressor;

namespace io {

// Uncompressed bytes per gzip member: large enough that the member headers
// and the restart of the deflate window cost under 1% of the size.
constexpr size_t kBlockBytes = size_t(1) << 20;

// On simulated FASTQ (measured on 2x250 MiSeq-profile reads, 1 MiB
// blocks) libdeflate's level 3 gives 30.5% of the text at 89 MB/s of one
// core, as tight as gzip -6 (30.6%, 17 MB/s); level 6 gains 2 points for
// 1.7 times the time, and the compression is most of a run's cost.
constexpr int kDeflateLevel = 3;

enum class Compression { kPlain, kGzip };

// gzip for a file whose name ends in ".gz", as the user asked by naming it.
Compression CompressionForName(const std::string &path);

class BlockWriter {
 public:
  // With `background`, each block is compressed on a thread of its own while
  // the caller goes on producing the next one.
  BlockWriter(const std::string &path, Compression compression,
              bool background);
  ~BlockWriter();
  BlockWriter(const BlockWriter &) = delete;
  BlockWriter &operator=(const BlockWriter &) = delete;

  // The text of the block being filled; append whole records only.
  std::string &text() { return pending_; }

  // Call after each whole record: a full block is sent on its way.
  void RecordDone() {
    if (pending_.size() >= kBlockBytes) Ship();
  }

  // Writes the last block and closes the file: it goes into place with the
  // run's other outputs.
  void Finish();

 private:
  void Ship();
  void WriteCompressed(const std::string &bytes);

  std::string path_;
  std::string staging_;
  FILE *file_ = nullptr;
  Compression compression_;
  bool background_;
  libdeflate_compressor *compressor_ = nullptr;
  std::future<std::string> in_flight_;
  std::string pending_;
  bool shipped_any_ = false;
};

}  // namespace io
