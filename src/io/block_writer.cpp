/*
 * Streams text into a staged output file, either plain or as one gzip member per block. Callers
 * append whole records to text() and call RecordDone after each, and Ship hands off each full
 * block. Finish must be called last to flush, close and move the file into place.
 */
#include "io/block_writer.h"

#include <libdeflate.h>

#include <string_view>
#include <utility>

#include "io/output_files.h"
#include "util/files.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "block_writer";

namespace io {

namespace {

std::string Compress(libdeflate_compressor *compressor,
                     const std::string &text) {
  // The bound sizes the buffer for any input, so a zero size from the compressor means failure and
  // is fatal.
  std::string out(libdeflate_gzip_compress_bound(compressor, text.size()),
                  '\0');
  const size_t size = libdeflate_gzip_compress(compressor, text.data(),
                                               text.size(), &out[0],
                                               out.size());
  asserta(size > 0);
  out.resize(size);
  return out;
}

}  // namespace

Compression CompressionForName(const std::string &path) {
  constexpr std::string_view kGzipSuffix = ".gz";
  // A name that is just ".gz" also counts as gzip.
  return path.size() >= kGzipSuffix.size() &&
                 path.compare(path.size() - kGzipSuffix.size(),
                              kGzipSuffix.size(), kGzipSuffix) == 0
             ? Compression::kGzip
             : Compression::kPlain;
}

BlockWriter::BlockWriter(const std::string &path, Compression compression,
                         bool background)
    : path_(path),
      staging_(StageOutput(path)),
      compression_(compression),
      background_(background && compression == Compression::kGzip) {
  file_ = CreateStdioFile(staging_, path_);
  if (compression_ == Compression::kGzip) {
    compressor_ = libdeflate_alloc_compressor(kDeflateLevel);
    if (compressor_ == nullptr) Die("Cannot allocate a compressor for %s",
                                    path_.c_str());
  }
  // The extra quarter leaves room for the record that crosses kBlockBytes, so a block usually
  // grows without reallocating.
  pending_.reserve(kBlockBytes + kBlockBytes / 4);
}

BlockWriter::~BlockWriter() {
  // Waits for a running compression so that it stops using the compressor before the compressor is
  // freed.
  if (in_flight_.valid()) in_flight_.wait();
  if (compressor_ != nullptr) libdeflate_free_compressor(compressor_);
}

void BlockWriter::WriteCompressed(const std::string &bytes) {
  if (!bytes.empty()) WriteStdioFile(file_, bytes.data(), int(bytes.size()));
}

// The previous block is written before this one leaves, so that the file
// keeps the blocks' order and at most two blocks are held at once.
void BlockWriter::Ship() {
  if (pending_.empty()) return;
  shipped_any_ = true;
  // Taking the previous result first also means one compressor is never used by two blocks at
  // once.
  if (in_flight_.valid()) WriteCompressed(in_flight_.get());
  if (compression_ == Compression::kPlain) {
    WriteCompressed(pending_);
  } else if (background_) {
    in_flight_ = std::async(std::launch::async,
                            [compressor = compressor_,
                             block = std::move(pending_)] {
                              return Compress(compressor, block);
                            });
  } else {
    WriteCompressed(Compress(compressor_, pending_));
  }
  // Needed after the move, which leaves pending_ with unspecified contents.
  pending_.clear();
  pending_.reserve(kBlockBytes + kBlockBytes / 4);
}

void BlockWriter::Finish() {
  // A gzip file with no member at all is not a valid gzip file.
  if (!shipped_any_ && pending_.empty() &&
      compression_ == Compression::kGzip)
    WriteCompressed(Compress(compressor_, pending_));
  Ship();
  if (in_flight_.valid()) WriteCompressed(in_flight_.get());
  CloseStdioFile(file_);
  file_ = nullptr;
  FinishOutput(staging_);
}

}  // namespace io
