/*
 * Drives the command-line parser through ParseOptionsForTest and checks the opt_ values and
 * optgiven_ flags it sets. It also covers the exact errors it exits with, option files named by
 * "file:", the help and compiler-info text, and the option table behind them. After each test, the
 * Options fixture's TearDown calls util_test::ResetOptions, so values parsed in one test do not
 * carry into the next; the death-test alias shares that fixture. A rejected command line must
 * produce exactly CmdLineErrorText of its message.
 */
#include "util/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "util/option_set.h"
#include "util_test_helpers.h"

namespace {

using testing_support::MakeTempDir;
using testing_support::WriteFile;
using util_test::CmdLineErrorText;
using util_test::Exactly;

using Words = std::vector<std::string>;

// The parser takes the first word as the program name, so every argument list is given "mivra" in
// front.
Words WithProgramName(const Words &args) {
  Words words{"mivra"};
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

class Options : public ::testing::Test {
 protected:
  void TearDown() override { util_test::ResetOptions(); }
};

TEST_F(Options, DefaultsWithoutArguments) {
  ParseOptionsForTest({"mivra"});
  EXPECT_EQ(opt_minlen, 10u);
  EXPECT_EQ(opt_maxlen, 10000u);
  EXPECT_EQ(opt_mivra_maxm, 4294967295u);
  EXPECT_EQ(opt_mivra_nperiter, 256u);
  EXPECT_EQ(opt_mismatch, -2.0);
  // The default is stored as the float 1e-8, so it equals the double made from that float rather
  // than the double literal.
  EXPECT_EQ(opt_mivra_abfactor, double(1e-8f));
  EXPECT_FALSE(opt_quiet);
  EXPECT_FALSE(opt_trunclabels);
  EXPECT_EQ(opt_input, "");
  EXPECT_FALSE(optgiven_minlen);
  EXPECT_FALSE(optgiven_randseed);
  // With no arguments the argument list holds only the program name.
  EXPECT_EQ(GetArgList(), Words{"mivra"});
}

TEST_F(Options, AcceptedCommandLines) {
  const struct {
    Words args;
    std::function<bool()> holds;
  } cases[] = {
      {{"--trunclabels"},
       [] { return opt_trunclabels && optgiven_trunclabels; }},
      {{"--notrunclabels"},
       [] { return !opt_trunclabels && optgiven_trunclabels; }},
      {{"--trunclabels", "--notrunclabels"}, [] { return !opt_trunclabels; }},
      {{"--output", "-x"}, [] { return opt_output == "-x"; }},
      {{"--input", "--minlen"},
       [] { return opt_input == "--minlen" && !optgiven_minlen; }},
      {{"-q"}, [] { return opt_quiet && optgiven_quiet; }},
      {{"-qq"}, [] { return opt_quiet; }},
      {{"--quiet"}, [] { return opt_quiet; }},
      {{"--minlen", "5", "--minlen", "7"}, [] { return opt_minlen == 7u; }},
      {{"--minlen", "0"}, [] { return opt_minlen == 0u && optgiven_minlen; }},
      {{"--minlen", "007"}, [] { return opt_minlen == 7u; }},
      {{"--mivra_maxm", "3000000000"},
       [] { return opt_mivra_maxm == 3000000000u; }},
      {{"--mivra_acc", "4294967295"},
       [] { return opt_mivra_acc == 4294967295u; }},
      {{"--match", "2.5e0"}, [] { return opt_match == 2.5; }},
      {{"--mismatch", "-3"}, [] { return opt_mismatch == -3.0; }},
      {{"--mivra_divlo", ".5"}, [] { return opt_mivra_divlo == 0.5; }},
      {{"--log", ""}, [] { return opt_log.empty() && optgiven_log; }},
  };
  // These cases pin down several parse rules. A negated flag also sets optgiven_, and a later flag
  // of a pair wins. A value is taken as given even when it starts with a dash or names an option
  // ("--input --minlen" leaves minlen not given). Short flags may be grouped as "-qq". Leading
  // zeros stay decimal ("007" is 7). 4294967295 fits an unsigned option, and an empty --log value
  // still counts as given.
  for (const auto &c : cases) {
    ParseOptionsForTest(WithProgramName(c.args));
    EXPECT_TRUE(c.holds()) << "args: " << testing::PrintToString(c.args);
  }
}

using OptionsDeathTest = Options;

TEST_F(OptionsDeathTest, RejectedCommandLines) {
  const struct {
    Words args;
    std::string message;
  } cases[] = {
      {{"--nominlen"}, "Option --nominlen is invalid"},
      {{"--minlen=5"}, "Option --minlen=5 is invalid"},
      {{"--"}, "Option -- is invalid"},
      {{"-"}, "Expected - or --, got '-'"},
      {{""}, "Expected - or --, got ''"},
      {{"input.fa"}, "Expected - or --, got 'input.fa'"},
      {{"--quiet", "file:"}, "Expected - or --, got 'file:'"},
      {{"-x"}, "Option -x is invalid"},
      {{"-qx"}, "Option -x is invalid"},
      {{"--minlen"}, "Missing value for --minlen"},
      {{"--minlen", "-3"}, "Option --minlen cannot be negative"},
      {{"--minlen", "-abc"}, "Option --minlen cannot be negative"},
      // --help answers only a line that parsed without error.
      {{"--help", "--bogus"}, "Option --bogus is invalid"},
  };
  // There is no "--name=value" form, and words not starting with a dash are refused. A trailing
  // "file:" with no path after it is refused as a plain word. In a group like "-qx", the error
  // names the bad letter. Any value starting with a dash reads as a negative number, even "-abc".
  for (const auto &c : cases)
    EXPECT_EXIT(ParseOptionsForTest(WithProgramName(c.args)),
                ::testing::ExitedWithCode(1),
                Exactly(CmdLineErrorText(c.message)))
        << testing::PrintToString(c.args);
}

// Values must be exactly a number of the option's type.
TEST_F(OptionsDeathTest, StrictValues) {
  const struct {
    const char *option;
    const char *value;
  } cases[] = {
      {"minlen", "5x"},
      {"minlen", "abc"},
      {"minlen", ""},
      {"minlen", " 5"},
      {"minlen", "+5"},
      {"minlen", "5.0"},
      {"mivra_maxm", "4294967296"},
      {"mivra_maxm", "99999999999999999999"},
      {"match", "abc"},
      {"match", "1.5x"},
      {"match", ""},
      {"match", " 1"},
      {"match", "inf"},
      {"match", "nan"},
      {"match", "1e999"},
      {"match", "1 "},
      {"minlen", "0x10"},
  };
  // A value must be the whole word and nothing else: no surrounding spaces, no plus sign, no
  // decimal point or hex for unsigned options, and nothing beyond 4294967295. Floating values must
  // be finite, so inf, nan and 1e999 are refused.
  for (const auto &c : cases) {
    std::string message =
        std::string("Invalid value '") + c.value + "' for --" + c.option;
    EXPECT_EXIT(
        ParseOptionsForTest({"mivra", std::string("--") + c.option, c.value}),
        ::testing::ExitedWithCode(1), Exactly(CmdLineErrorText(message)))
        << c.option << " " << c.value;
  }
}

// File words are parsed after every command-line word, so the file wins.
TEST_F(Options, OptionFileWordsComeAfterTheCommandLine) {
  std::string path = MakeTempDir() + "/opts.txt";
  // The file mixes CRLF and LF line ends, a blank line, leading spaces, a tab and comments. A "#"
  // starts a comment even with no space before it, so "--quiet#no space" still yields --quiet.
  WriteFile(
      path,
      "--minlen 50  # later words win\r\n\n  --quiet#no space\n--maxlen\t30");
  Words words = {"mivra", "file:", path, "--minlen", "20", "--flank", "3"};
  ParseOptionsForTest(words);
  // The file's 50 overrides the command line's 20, even though "file:" comes first on the command
  // line.
  EXPECT_EQ(opt_minlen, 50u);
  EXPECT_TRUE(opt_quiet);
  EXPECT_EQ(opt_maxlen, 30u);
  EXPECT_EQ(opt_flank, 3u);
  // The argument list keeps "file:" and its path as typed and appends the file's words at the end,
  // with the comments removed.
  Words expected = words;
  for (const char *w : {"--minlen", "50", "--quiet", "--maxlen", "30"})
    expected.push_back(w);
  EXPECT_EQ(GetArgList(), expected);
}

// Writes a chain of `depth` option files, each naming the next; the last
// one sets --minlen. Returns the first file's name.
std::string WriteOptionFileChain(const std::string &dir, int depth) {
  // Files are named 1 to depth inside dir, and file n names file n+1 by its full path. With depth
  // 3, 1 names 2, 2 names 3, and 3 sets --minlen 77.
  for (int level = 1; level <= depth; ++level) {
    std::string content =
        (level == depth) ? "--minlen 77\n"
                         : "file: " + dir + "/" + std::to_string(level + 1);
    WriteFile(dir + "/" + std::to_string(level), content);
  }
  return dir + "/1";
}

TEST_F(OptionsDeathTest, OptionFilesNestUpToSixteenLevels) {
  std::string dir = MakeTempDir();
  // A chain of 16 files is the deepest accepted; the 17-file chain below is refused.
  ParseOptionsForTest({"mivra", "file:", WriteOptionFileChain(dir, 16)});
  EXPECT_EQ(opt_minlen, 77u);

  std::string deeper = MakeTempDir();
  EXPECT_EXIT(
      ParseOptionsForTest({"mivra", "file:", WriteOptionFileChain(deeper, 17)}),
      ::testing::ExitedWithCode(1),
      Exactly(CmdLineErrorText("Option files nested too deeply")));

  std::string self = MakeTempDir() + "/self";
  // A file that names itself is caught by the same depth limit, not by a separate cycle check.
  WriteFile(self, "--quiet file: " + self + "\n");
  EXPECT_EXIT(ParseOptionsForTest({"mivra", "file:", self}),
              ::testing::ExitedWithCode(1),
              Exactly(CmdLineErrorText("Option files nested too deeply")));
}

TEST_F(OptionsDeathTest, MissingOptionFileIsFatal) {
  std::string path = MakeTempDir() + "/absent.txt";
  // An option file that cannot be opened ends with the file layer's "Cannot open" error and its
  // errno text, not with the command-line error form.
  EXPECT_EXIT(ParseOptionsForTest({"mivra", "file:", path}),
              ::testing::ExitedWithCode(1),
              "---Fatal error---\nCannot open " + util_test::Quote(path) +
                  ", errno=2 No such file or directory\n$");
}

TEST_F(Options, Split) {
  const struct {
    const char *text;
    char sep;
    Words fields;
  } cases[] = {
      {"a//b/", '/', {"a", "", "b"}},
      {"/a", '/', {"", "a"}},
      {"", '/', {}},
      {"sp1/ab=3", '/', {"sp1", "ab=3"}},
      {"  a \t b\r\n", 0, {"a", "b"}},
      {" \t ", 0, {}},
      {"x\vy\fz", 0, {"x", "y", "z"}},
  };
  // The output vector starts with "stale" to show Split clears it first. With a separator, empty
  // fields between or before separators are kept and a trailing one is dropped. With separator 0,
  // any run of whitespace, including \v and \f, separates fields and no empty fields result.
  for (const auto &c : cases) {
    Words fields = {"stale"};
    Split(c.text, fields, c.sep);
    EXPECT_EQ(fields, c.fields) << "'" << c.text << "'";
  }
}

TEST_F(Options, HelpEntriesForEachKind) {
  ParseOptionsForTest({"mivra"});
  std::string help = HelpText();
  const char *header =
      "\n\nFor more information, please visit:\n"
      "the README.md file of the mivra source distribution\n";
  EXPECT_EQ(help.substr(0, strlen(header)), header);
  for (const char *entry : {
           "\n  -q  --quiet   Turn off progress messages.\n",
           "\n      --help   Display command-line options.\n",
           "\n      --minlen <uint>  Minimum sequence length\n",
           "\n      --[no]trunclabels   Truncate FASTA labels at first "
           "whitespace\n",
           "\n      --match <float>  Match score (nucleotides only)\n",
           "\nFiles options:\n\n      --accout <str>  FASTA of the accepted",
       })
    EXPECT_NE(help.find(entry), std::string::npos) << entry;
  // The text ends with a blank line after the last entry.
  EXPECT_EQ(help.substr(help.size() - 2), "\n\n");
  // One entry per option, under the group titles in their order, in byte
  // order of the long names within a group.
  Words titles, names;
  std::vector<Words> groups;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    // Every entry line has "  --" before its long name, including the "-q  --quiet" form; lines
    // without it are group titles or other text.
    const size_t at = line.find("  --");
    if (at == std::string::npos) {
      const std::string suffix = " options:";
      // Only lines longer than " options:" and ending in it count as titles, and each title starts
      // a new group.
      if (line.size() > suffix.size() &&
          line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0) {
        titles.push_back(line.substr(0, line.size() - suffix.size()));
        groups.emplace_back();
      }
      continue;
    }
    // The name runs from just after "--" to the next space. "[no]" is removed so a negatable flag
    // sorts and counts under its plain name.
    std::string name = line.substr(at + 4, line.find(' ', at + 4) - at - 4);
    if (name.compare(0, 4, "[no]") == 0) name = name.substr(4);
    ASSERT_FALSE(groups.empty()) << name;
    groups.back().push_back(name);
    names.push_back(name);
  }
  EXPECT_EQ(titles, (Words{"Files", "Simulation", "Alignment", "Benchmark",
                           "Sequencing", "Real runs", "Samples", "Output"}));
  // 7 files, 20 of the simulation, 3 of the aligner, 35 of the benchmark
  // tools, 11 of the sequencer, 4 of the real runs, 7 of the samples and
  // 9 of the output
  EXPECT_EQ(names.size(), 96u);
  for (const Words &group : groups)
    EXPECT_TRUE(std::is_sorted(group.begin(), group.end()));
  // After sorting, adjacent_find finds no equal neighbours, so no long name appears twice across
  // all groups.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// Every option says what it does, sits in one of the named groups and is
// taken by some command. What a row says it needs is an option of the same
// commands (a run that refuses it would otherwise never be told), and only
// a simulation's option is set by a --samples run.
TEST_F(Options, EveryRowIsComplete) {
  ParseOptionsForTest({"mivra"});
  const Words titles = OptionGroupTitles();
  for (const auto &[name, info] : GetOptionSet()) {
    EXPECT_FALSE(info.Help.empty()) << name;
    EXPECT_NE(std::find(titles.begin(), titles.end(), OptionGroupTitle(name)),
              titles.end())
        << name;
    // Commands is a bit set of the commands that take the option, and each option must have at
    // least one bit set.
    EXPECT_NE(info.Commands, 0u) << name;
    if (info.SetBySamples) {
      EXPECT_NE(info.Commands & option_row::kSim, 0u) << name;
    }
    if (info.Needs.empty()) continue;
    const OptionInfo *needed = FindOption(info.Needs, false);
    ASSERT_NE(needed, nullptr) << name << " needs --" << info.Needs;
    // The needed option must be taken by every command that takes this one, which the mask check
    // expresses as a subset test.
    EXPECT_EQ(needed->Commands & info.Commands, info.Commands) << name;
  }
}

// The options that need another come in table order, which decides the
// one named when several are given.
TEST_F(Options, OptionsNeedingComeInTableOrder) {
  ParseOptionsForTest({"mivra"});
  // Six options need --samples, and they are listed in table order.
  EXPECT_EQ(OptionsNeeding("samples"),
            (Words{"sample_names", "shared_pct", "permuted_pct",
                   "sample_depths", "countout", "abundanceout"}));
  // Of the options that need --fastqout, sample_name comes first in the table.
  EXPECT_EQ(OptionsNeeding("fastqout").front(), "sample_name");
  EXPECT_TRUE(OptionsNeeding("minlen").empty());
}

TEST_F(OptionsDeathTest, HelpAndCompilerInfoExitWithZero) {
  char program[] = "mivra", help[] = "--help", info[] = "--compilerinfo";
  char *help_argv[] = {program, help, nullptr};
  char *info_argv[] = {program, info, nullptr};
  // An empty regular expression matches any stderr, so only the exit code 0 is checked.
  EXPECT_EXIT(ParseCommandLine(2, help_argv), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(ParseCommandLine(2, info_argv), ::testing::ExitedWithCode(0), "");
  std::string text = CompilerInfoText();
  EXPECT_EQ(text.substr(0, 21), "_FILE_OFFSET_BITS=64\n");
  // The text opens with _FILE_OFFSET_BITS=64 and has exactly seven newline-terminated lines.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
  EXPECT_NE(text.find("sizeof(off_t) = 8\n"), std::string::npos);
}

TEST_F(OptionsDeathTest, DefinitionConflictsAreFatal) {
  ParseOptionsForTest({"mivra"});
  static bool value, given;
  const struct {
    const char *long_name;
    const char *short_name;
    const char *message;
  } cases[] = {
      {"fresh", "qq",
       "Option --fresh has invalid short name (must be one character)"},
      {"fresh", "",
       "Option --fresh has invalid short name (must be one character)"},
      {"minlen", "-", "Option --minlen defined twice"},
      {"notrunclabels", "-", "Option --notrunclabels defined twice"},
      {"fresh", "q", "Option -q defined twice"},
  };
  // A short name must be exactly one character, and an empty one is refused as well. With "-" the
  // long name is checked: --notrunclabels is already taken as the negated form of trunclabels. "q"
  // clashes with the -q of --quiet. The message is passed through Quote to match it literally.
  for (const auto &c : cases)
    EXPECT_EXIT(DefineFlagOption(c.long_name, c.short_name, "", &value, &given),
                ::testing::ExitedWithCode(1),
                "\n---Fatal error---\n" + util_test::Quote(c.message) + "\n$");
}

}  // namespace
