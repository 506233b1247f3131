// The records of a run's R1 and R2 FASTQ files (plain or gzip), read side
// by side, for the commands that measure or learn from a real run.
#pragma once

#include <string>

#include "io/line_reader.h"

namespace reads {

struct FastqRead {
  std::string letters;    // upper case
  std::string qualities;  // Phred+33 as written
};

class FastqPairReader {
 public:
  FastqPairReader(const std::string &r1_path, const std::string &r2_path);

  // The next pair; false at the end of both files. A malformed record, a
  // quality outside 0-41 or files of different lengths end the run with
  // one line naming the file.
  bool Next(FastqRead &r1, FastqRead &r2);

 private:
  bool NextOf(int mate, FastqRead &read);

  std::string path_[2];
  io::LineReader reader_[2];
};

// "R1,R2" split at the comma; an empty list names `option` in the message.
void SplitPairPaths(const std::string &list, const char *option,
                    std::string &r1, std::string &r2);

}  // namespace reads
