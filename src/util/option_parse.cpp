// Parsing the command line and option files into the option variables, and
// what ParseCommandLine does after parsing.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "util/file_roles.h"
#include "util/files.h"
#include "util/log.h"
#include "util/option_set.h"
#include "util/options.h"

namespace {

const char *const kOptionFileWord = "file:";
// An option file that names itself would otherwise grow the argument list
// for ever; a file named on the command line is level 1.
constexpr unsigned kMaxOptionFileLevels = 16;
// The level limit alone does not stop a file that names itself two or three
// times: the reads grow as 3^16 before the level limit is reached.
constexpr unsigned kMaxOptionFileReads = 1000;
// Option files are a few lines of words: a device such as /dev/zero, or a
// file of this size, is a mistake that would otherwise read until memory
// runs out.
constexpr long long kMaxOptionFileBytes = 16ll * 1024 * 1024;

struct ArgumentState {
  std::vector<std::string> words;
  // Option-file nesting level of each word (0 for the command line).
  std::vector<unsigned> levels;
  unsigned files_read = 0;
};
ArgumentState g_Args;

[[noreturn]] void OptionFileTooLarge(const std::string &file_name) {
  CmdLineError("Option file %s is larger than %lld bytes (16 MB)",
               file_name.c_str(), kMaxOptionFileBytes);
}

// Regular files of bounded size only; the stream is checked rather than the
// name, so what is read is what was checked.
void CheckOptionFileKind(FILE *f, const std::string &file_name) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))
    CmdLineError("Option file %s is not a regular file", file_name.c_str());
  if ((long long)st.st_size > kMaxOptionFileBytes) OptionFileTooLarge(file_name);
}

void AppendOptionFileWords(const std::string &file_name, unsigned level) {
  if (level > kMaxOptionFileLevels)
    CmdLineError("Option files nested too deeply");
  if (++g_Args.files_read > kMaxOptionFileReads)
    CmdLineError("Too many option files (more than %u)", kMaxOptionFileReads);
  FILE *f = OpenStdioFile(file_name);
  CheckOptionFileKind(f, file_name);
  NoteOptionFileRead(file_name);
  std::string line;
  std::vector<std::string> fields;
  std::vector<std::string> collected;
  long long bytes_read = 0;
  while (ReadLineStdioFile(f, line)) {
    // The file may grow while it is read.
    bytes_read += (long long)line.size() + 1;
    if (bytes_read > kMaxOptionFileBytes) OptionFileTooLarge(file_name);
    size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    Split(line, fields, 0);
    collected.insert(collected.end(), fields.begin(), fields.end());
  }
  CloseStdioFile(f);
  for (const std::string &word : collected) {
    g_Args.words.push_back(word);
    g_Args.levels.push_back(level);
  }
}

// The word after position i, or null at the end of the list.
const std::string *NextWord(size_t i) {
  return i + 1 < g_Args.words.size() ? &g_Args.words[i + 1] : nullptr;
}

// "--name" at position i; returns the number of words consumed.
size_t ParseLongOption(size_t i) {
  std::string name = g_Args.words[i].substr(2);
  const OptionInfo &info = *FindOption(name, true);
  *info.Given = true;
  if (info.Type == OptionType::kFlag) {
    *info.BoolValue = true;
    return 1;
  }
  if (info.Type == OptionType::kToggle) {
    *info.BoolValue = (name == info.LongName);
    return 1;
  }
  const std::string *value = NextWord(i);
  if (value == nullptr) CmdLineError("Missing value for --%s", name.c_str());
  SetOptionValue(info, *value);
  return 2;
}

// A group of one-letter options such as "-q" at position i; returns the
// number of words consumed.
size_t ParseShortOptions(size_t i) {
  const std::string word = g_Args.words[i];
  for (size_t pos = 1; pos < word.size(); ++pos) {
    char letter = word[pos];
    const OptionInfo *info = FindShortOption(letter);
    if (info == nullptr) CmdLineError("Option -%c is invalid", letter);
    *info->Given = true;
    if (info->Type == OptionType::kFlag) {
      *info->BoolValue = true;
      continue;
    }
    if (pos + 1 < word.size()) {
      SetOptionValue(*info, word.substr(pos + 1));
      return 1;
    }
    const std::string *value = NextWord(i);
    if (value == nullptr) CmdLineError("Missing value for -%c", letter);
    SetOptionValue(*info, *value);
    return 2;
  }
  return 1;
}

void ParseWords(const std::vector<std::string> &words) {
  DefineAllOptions();
  g_Args.words = words;
  g_Args.levels.assign(words.size(), 0);
  g_Args.files_read = 0;
  ForgetOptionFilesRead();
  // The list grows while option files are read, so its size is re-read.
  size_t i = 1;
  while (i < g_Args.words.size()) {
    const std::string &word = g_Args.words[i];
    if (word == kOptionFileWord && i + 1 < g_Args.words.size()) {
      std::string file_name = g_Args.words[i + 1];
      AppendOptionFileWords(file_name, g_Args.levels[i] + 1);
      i += 2;
    } else if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
      i += ParseLongOption(i);
    } else if (word.size() >= 2 && word[0] == '-') {
      i += ParseShortOptions(i);
    } else {
      CmdLineError("Expected - or --, got '%s'", word.c_str());
    }
  }
}

}  // namespace

const std::vector<std::string> &GetArgList() { return g_Args.words; }

void ParseOptionsForTest(const std::vector<std::string> &words) {
  ParseWords(words);
}

void ParseCommandLine(int argc, char **argv) {
  ParseWords(std::vector<std::string>(argv, argv + argc));
  if (opt_help) PrintHelp();
  if (opt_compilerinfo) PrintCompilerInfo();
  // Before the log (or any output) is created: a clash must leave every
  // file as it was.
  CheckFileRoles();
  if (!opt_log.empty()) {
    SetLogStream(CreateStdioFile(opt_log), opt_log);
    LogStartBlock();
  }
  if (opt_logopts) LogOptions();
}
