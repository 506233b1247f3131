/*
 * Rewrites a run log line by line so that two runs of the same command give the same text. The
 * first line's program path becomes "mivra", and the time, memory and date lines are reduced to a
 * fixed prefix or "*".
 */
#include "support/log_mask.h"

#include <sstream>

namespace testing_support {

namespace {

bool StartsWith(const std::string &s, const char *prefix) {
  return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

std::string MaskRunLog(const std::string &log) {
  std::istringstream in(log);
  std::ostringstream out;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (first) {
      const size_t space = line.find(' ');
      // Everything from the first space on is kept; a line without a space becomes just "mivra".
      line = "mivra" + (space == std::string::npos ? "" : line.substr(space));
      first = false;
    } else {
      for (const char *key :
           {"Started ", "Finished ", "Elapsed time ", "Elapsed time:", "Max memory "})
        if (StartsWith(line, key)) line = std::string(key) + "*";
      // The date line of a fatal error's block.
      for (const char *day : {"Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat ", "Sun "})
        if (StartsWith(line, day)) line = "*";
    }
    out << line << '\n';
  }
  return out.str();
}

}  // namespace testing_support
