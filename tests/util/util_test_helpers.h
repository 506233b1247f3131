// Helpers shared by the util tests: exact-text matching for death tests, a
// clock the tests set by hand, and the text of the house error reports.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace util_test {

// `text` as a POSIX extended regex that matches exactly it.
inline std::string Quote(const std::string &text) {
  std::string quoted;
  for (char c : text) {
    if (std::string(".[]{}()*+?^$|\\").find(c) != std::string::npos)
      quoted += '\\';
    quoted += c;
  }
  return quoted;
}

// A regex for a whole standard-error text equal to `text`.
inline std::string Exactly(const std::string &text) {
  return "^" + Quote(text) + "$";
}

// What CmdLineError writes to standard error for `message`.
inline std::string CmdLineErrorText(const std::string &message) {
  return "\nInvalid command line\n" + message +
         "\nFor list of command-line options use --help.\n\n";
}

// Standard error of Die after a parse of `words`.
inline std::string FatalStderrText(const std::vector<std::string> &words,
                                   const std::string &message) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i)
    text += (i == 0 ? "" : " ") + words[i];
  return text + "\n\n---Fatal error---\n" + message + "\n";
}

// The clock the tests drive: seconds since process start.
void SetTestElapsedSecs(time_t secs);
// Switches progress and fatal reports to the test clock and to the fixed
// 1,000,000-byte memory figure; the destructor restores both.
class ControlledClock {
 public:
  explicit ControlledClock(time_t elapsed_secs = 0);
  ~ControlledClock();
  void Set(time_t elapsed_secs) { SetTestElapsedSecs(elapsed_secs); }
  // asctime form of the current test time, newline included.
  std::string DateLine() const;
};

// Restores every option to its default (and the argument list to "mivra").
void ResetOptions();

}  // namespace util_test
