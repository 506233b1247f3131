// A gzip output is a stream of our own (fopencookie) in front of a
// BlockWriter: the writers keep printing to a FILE, and the text leaves in
// the same independent gzip members as the FASTQ files'.
#include "io/output_stream.h"

#include <sys/types.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "io/block_writer.h"
#include "io/output_files.h"
#include "util/files.h"
#include "util/log.h"

namespace io {

namespace {

constexpr size_t kCopyBytes = size_t(1) << 20;

struct OpenOutput {
  std::string staging;  // plain: the file the stream writes
  std::unique_ptr<BlockWriter> gzip;  // gzip: where the stream's text goes
};

struct OpenOutputs {
  std::mutex lock;
  std::map<FILE *, OpenOutput> streams;
};
OpenOutputs g_Open;

ssize_t WriteToBlocks(void *cookie, const char *buffer, size_t size) {
  // A fatal exit flushes every stream on its way out: the run is failing
  // and its outputs are being removed, so the text goes nowhere.
  if (FatalReportStarted()) return ssize_t(size);
  BlockWriter &writer = *static_cast<BlockWriter *>(cookie);
  writer.text().append(buffer, size);
  writer.RecordDone();
  return ssize_t(size);
}

FILE *Register(FILE *f, OpenOutput output) {
  std::lock_guard<std::mutex> guard(g_Open.lock);
  g_Open.streams[f] = std::move(output);
  return f;
}

FILE *CreateGzipOutputFile(const std::string &path) {
  OpenOutput output;
  output.gzip = std::make_unique<BlockWriter>(path, Compression::kGzip, false);
  cookie_io_functions_t functions = {};
  functions.write = WriteToBlocks;
  FILE *f = fopencookie(output.gzip.get(), "w", functions);
  if (f == nullptr)
    Die("Cannot create %s: %s", path.c_str(), SystemReason(errno).c_str());
  return Register(f, std::move(output));
}

}  // namespace

FILE *CreateOutputFile(const std::string &path) {
  if (CompressionForName(path) == Compression::kGzip)
    return CreateGzipOutputFile(path);
  return CreateRawOutputFile(path);
}

FILE *CreateRawOutputFile(const std::string &path) {
  OpenOutput output;
  output.staging = StageOutput(path);
  FILE *f = CreateStdioFile(output.staging, path);
  return Register(f, std::move(output));
}

void CloseOutputFile(FILE *f) {
  if (f == nullptr) return;
  OpenOutput output;
  {
    std::lock_guard<std::mutex> guard(g_Open.lock);
    auto at = g_Open.streams.find(f);
    if (at == g_Open.streams.end()) {
      CloseStdioFile(f);  // not one of ours: closed as any stream
      return;
    }
    output = std::move(at->second);
    g_Open.streams.erase(at);
  }
  if (!output.gzip) {
    CloseStdioFile(f);
    FinishOutput(output.staging);
    return;
  }
  // The stream hands its last text to the writer, which then completes
  // the file; the cookie stream itself holds no file.
  fflush(f);
  output.gzip->Finish();
  fclose(f);
}

void CopyToOutput(const std::string &from, const std::string &to) {
  FILE *in = OpenStdioFile(from);
  FILE *out = CreateRawOutputFile(to);
  std::vector<char> buffer(kCopyBytes);
  for (;;) {
    const size_t got = ReadStdioFileUpTo(in, buffer.data(), buffer.size());
    if (got == 0) break;
    WriteStdioFile(out, buffer.data(), int(got));
  }
  CloseStdioFile(in);
  CloseOutputFile(out);
}

}  // namespace io
