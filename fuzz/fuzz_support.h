// Shared by the fuzz targets: fatal exits become a C++ exception that the
// target catches, and everything a run leaves behind in process-wide state
// is put back before the next input.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core_params.h"
#include "seq/sfasta.h"
#include "util/files.h"
#include "util/log.h"
#include "util/options.h"
#include "util/progress.h"

namespace fuzzing {

// Thrown by the exit handler instead of ending the process.
struct ProcessExit {
  int status;
};

inline void ThrowOnExit(int status) { throw ProcessExit{status}; }

// A private folder for the files an input is turned into; made once per
// process, in memory when /dev/shm exists.
inline const std::string &WorkDir() {
  static const std::string dir = [] {
    std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    pattern += "/mivra-fuzz-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (mkdtemp(buf.data()) == nullptr) abort();
    return std::string(buf.data());
  }();
  return dir;
}

inline void WriteBytes(const std::string &path, const uint8_t *data,
                       size_t size) {
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  if (size > 0 && fwrite(data, 1, size, f) != size) abort();
  if (fclose(f) != 0) abort();
}

inline std::string ReadBytes(const std::string &path) {
  std::string text;
  FILE *f = fopen(path.c_str(), "rb");
  if (f == nullptr) return text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  fclose(f);
  return text;
}

// Options as a run with `words` (after the program name) would set them,
// with the switches they set applied as the program applies them. Progress
// and warnings stay off the fuzzer's screen with --quiet and libFuzzer's
// -close_fd_mask.
inline void SetOptions(std::vector<std::string> words) {
  words.insert(words.begin(), "mivra");
  ParseOptionsForTest(words);
  app::ApplyProcessSettings();
}

// Puts back every piece of process-wide state that a run (finished or cut
// short by a fatal error) may have changed.
inline void ResetProcessState() {
  SetExitHandler(ThrowOnExit);
  ResetFatalStateForTest();
  // A run's output files are closed as a fatal error unwinds it.
  SetLogStream(nullptr);
  ResetSFastaWarningForTest();
  SetSFastaBufferSizeForTest(0);
  ResetProgressForTest();
  ResetFatalStateForTest();
}

// Runs `body`; returns the exit status it ended with, or -1 when it
// returned normally.
template <typename Body>
int RunCatchingExit(Body body) {
  try {
    body();
  } catch (const ProcessExit &e) {
    return e.status;
  }
  return -1;
}

}  // namespace fuzzing
