// The command line with option files. The input is split into sections at
// lines holding only "%%": the first section is the command line, one word
// per line; each further section i is the option file "f<i-1>" in the work
// folder (the fuzzer's current folder), so "file:" and "f0" on two lines
// name the first one. Parsing must either finish or stop with status 1;
// after it finishes, every given option is listed by LogOptions without
// trouble, and parsing the same words again gives the same values.
#include <unistd.h>

#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

constexpr unsigned kMaxOptionFiles = 4;

std::vector<std::string> SplitSections(const std::string &Text) {
  std::vector<std::string> Sections(1);
  size_t Begin = 0;
  while (Begin <= Text.size()) {
    size_t End = Text.find('\n', Begin);
    if (End == std::string::npos) End = Text.size();
    const std::string Line = Text.substr(Begin, End - Begin);
    if (Line == "%%")
      Sections.emplace_back();
    else
      Sections.back() += Line + "\n";
    Begin = End + 1;
  }
  return Sections;
}

std::vector<std::string> Words(const std::string &Section) {
  std::vector<std::string> W;
  size_t Begin = 0;
  while (Begin < Section.size()) {
    size_t End = Section.find('\n', Begin);
    W.push_back(Section.substr(Begin, End - Begin));
    Begin = End + 1;
  }
  return W;
}

std::string OptionListing() {
  const std::string Path = "listing.txt";
  FILE *f = fopen(Path.c_str(), "wb+");
  if (f == nullptr) abort();
  SetLogStream(f);
  LogOptions();
  SetLogStream(nullptr);
  fclose(f);
  return fuzzing::ReadBytes(Path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (chdir(fuzzing::WorkDir().c_str()) != 0) abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const std::string Text(reinterpret_cast<const char *>(Data), Size);
  const std::vector<std::string> Sections = SplitSections(Text);
  for (unsigned i = 0; i < kMaxOptionFiles; ++i) {
    const std::string Name = "f" + std::to_string(i);
    if (i + 1 < Sections.size())
      fuzzing::WriteBytes(Name, (const uint8_t *)Sections[i + 1].data(),
                          Sections[i + 1].size());
    else
      unlink(Name.c_str());
  }
  const std::vector<std::string> CommandWords = Words(Sections[0]);

  fuzzing::ResetProcessState();
  const int Status =
      fuzzing::RunCatchingExit([&] { fuzzing::SetOptions(CommandWords); });
  if (Status != -1 && Status != 1) abort();
  fuzzing::ResetProcessState();
  if (Status == -1) {
    const std::string First = OptionListing();
    const std::vector<std::string> Args = GetArgList();
    // Parsing is a function of the words: the same words, the same values.
    if (fuzzing::RunCatchingExit([&] { fuzzing::SetOptions(CommandWords); }) !=
        -1)
      abort();
    if (OptionListing() != First || GetArgList() != Args) abort();
  }
  fuzzing::ResetProcessState();
  return 0;
}
