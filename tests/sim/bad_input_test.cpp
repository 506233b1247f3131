// Bad input through the real binary, one row per case: damaged or hand-made
// FASTA files, labels that break the grammar, impossible abundances,
// communities that cannot grow, files that cannot be opened or created, and
// every kind of option-value mistake. Each row states how the run must end
// (status and exact message); none may crash or hang.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using namespace testing_support;

// A run that has not ended by then counts as hung (generous: the slowest
// row takes well under a second, a few under the sanitizers).
constexpr unsigned kRunDeadlineSecs = 120;

enum class Ends {
  kOk,       // status 0; Message, when given, is a warning on stderr
  kFatal,    // status 1; stderr ends "\n---Fatal error---\n" Message "\n"
  kCmdLine,  // status 1; stderr is exactly the command-line error report
};

using NamedFiles = std::vector<std::pair<std::string, std::string>>;

struct Row {
  Row(const char *name, std::string (*input)(), std::vector<std::string> args,
      Ends end, std::string message, unsigned records = 0,
      std::string output_has = "", NamedFiles files = {})
      : Name(name), Input(input), Args(std::move(args)), End(end),
        Message(std::move(message)), Records(records),
        OutputHas(std::move(output_has)), Files(std::move(files)) {}

  const char *Name;
  std::string (*Input)();  // contents of in.fa; null: no file is written
  std::vector<std::string> Args;  // after the common arguments below
  Ends End;
  std::string Message;
  // Status 0 only: records in out.fa and a text its labels must hold.
  unsigned Records;
  std::string OutputHas;
  // Further files written beside in.fa: name, contents.
  NamedFiles Files;
};

void PrintTo(const Row &row, std::ostream *os) { *os << row.Name; }

// One small, fast run: a single iteration of two chimeras. Rows override
// any of these (a later option wins).
const std::vector<std::string> kCommonArgs = {
    "--input", "in.fa", "--output", "out.fa", "--quiet", "--mivra_iters",
    "1", "--mivra_nperiter", "2", "--k", "8"};

// Three real amplicons, 250 letters each.
const std::vector<FastaRecord> &Amplicons() {
  static const std::vector<FastaRecord> records = [] {
    std::vector<FastaRecord> all = ParseFasta(ReadFile(DataPath("v4-200.fa")));
    all.resize(3);
    return all;
  }();
  return records;
}
const std::string &Seq(unsigned i) { return Amplicons()[i].Seq; }

// FASTA text of the three amplicons under the given labels.
std::string WithLabels(const char *l0, const char *l1, const char *l2,
                       const char *eol = "\n") {
  return std::string(">") + l0 + eol + Seq(0) + eol + ">" + l1 + eol +
         Seq(1) + eol + ">" + l2 + eol + Seq(2) + eol;
}
// The first label replaced, the other two good.
std::string FirstLabel(const char *label) {
  return WithLabels(label, "sp1/ab=2", "sp2/ab=3");
}

std::string Good() { return FirstLabel("sp0/ab=1/name=a"); }
std::string Empty() { return ""; }

// A first record of 16 MiB and more, followed by a normal one: the first
// fill of the 16 MiB buffer holds no record start after the first.
std::string OverSixteenMiB() {
  constexpr size_t kLetters = 16u << 20;
  std::string text = ">sp0/ab=1\n";
  const std::string line = std::string(79, 'A') + "C\n";
  for (size_t n = 0; n < kLetters; n += 80) text += line;
  return text + ">sp1/ab=1\n" + Seq(1) + "\n";
}

// Each of these holds a single row's input.
#define INPUT(name, expr) \
  std::string name() { return expr; }
INPUT(NotFasta, "hello\n" + Good())
INPUT(LeadingBlankLine, "\n" + Good())
INPUT(ByteOrderMark, "\xef\xbb\xbf" + Good())
INPUT(BinaryGarbage, std::string("\x00\x01\x7f\x80\xfe\xff>sp0\n", 12) + Good())
INPUT(GarbageInSequence, ">sp0/ab=1\n" + Seq(0).substr(0, 100) +
                             std::string("\x00\x01\xfe", 3) + Seq(0).substr(100) +
                             "\n>sp1/ab=2\n" + Seq(1) + "\n>sp2/ab=3\n" + Seq(2) +
                             "\n")
INPUT(Gaps, ">sp0/ab=1\n" + Seq(0).substr(0, 50) + "--.." + Seq(0).substr(50) +
                "\n>sp1/ab=2\n" + Seq(1) + "\n>sp2/ab=3\n" + Seq(2) + "\n")
INPUT(CarriageReturns, WithLabels("sp0/ab=1", "sp1/ab=2", "sp2/ab=3", "\r\n"))
INPUT(TruncatedLabel, Good() + ">sp3/ab=1")
INPUT(NoFinalLineEnd, Good().substr(0, Good().size() - 1))
INPUT(BadPrefix, FirstLabel("xx0/ab=1"))
INPUT(OneLetterLabel, FirstLabel("s"))
INPUT(EmptyLabel, FirstLabel(""))
INPUT(IdNotInteger, FirstLabel("sp1x/ab=1"))
INPUT(SegInSpecies, FirstLabel("sp0/ab=1/sp0:0-5"))
INPUT(InvalidSeg, FirstLabel("ch0/ab=1/spx"))
INPUT(NameInChimera, FirstLabel("ch0/ab=1/name=x"))
INPUT(NoAbundance, FirstLabel("sp0/name=x"))
INPUT(AbundanceNotNumber, FirstLabel("sp0/ab=abc"))
INPUT(FirstAbundanceCounts, FirstLabel("sp0/ab=0/ab=3"))
INPUT(NoIdDigits, FirstLabel("sp/ab=1"))
INPUT(IdWraps, FirstLabel("sp4294967296/ab=1"))
INPUT(ChimeraInInput, WithLabels("sp0/ab=1", "ch0/ab=1/sp0:0-9", "sp2/ab=1"))
INPUT(NumberedFromOne, WithLabels("sp1/ab=1", "sp2/ab=2", "sp3/ab=3"))
INPUT(NumberSkipped, WithLabels("sp0/ab=1", "sp2/ab=2", "sp3/ab=3"))
INPUT(NumberRepeated, WithLabels("sp0/ab=1", "sp0/ab=2", "sp1/ab=3"))
INPUT(NegativeAbundance, FirstLabel("sp0/ab=-5"))
INPUT(ZeroAbundance, FirstLabel("sp0/ab=0"))
INPUT(NanAbundance, FirstLabel("sp0/ab=nan"))
INPUT(InfiniteAbundance, FirstLabel("sp0/ab=inf"))
INPUT(AbundanceBeyondFloat, FirstLabel("sp0/ab=1e39"))
INPUT(AllTooShortForWords, ">sp0/ab=1\n" + Seq(0).substr(0, 28) + "\n>sp1/ab=1\n" +
                               Seq(0).substr(0, 28) + "\n")
INPUT(OneTooShortForWords, ">sp0/ab=1\n" + Seq(0).substr(0, 28) + "\n>sp1/ab=2\n" +
                               Seq(1) + "\n>sp2/ab=3\n" + Seq(2) + "\n")
INPUT(AllBelowMinLen, ">sp0/ab=1\nACGTA\n>sp1/ab=1\nACGTA\n")
INPUT(IdenticalHomopolymers, ">sp0/ab=1\n" + std::string(60, 'A') + "\n>sp1/ab=1\n" +
                                 std::string(60, 'A') + "\n")
INPUT(OneSpecies, ">sp0/ab=1\n" + Seq(0) + "\n")
#undef INPUT

std::string InvalidValue(const std::string &value, const char *option) {
  return "Invalid value '" + value + "' for --" + option;
}

const char kCreateFailed[] = ", errno=2 No such file or directory";

// The input file as a whole, and oddities a run survives.
std::vector<Row> FileRows() {
  return {
      // The file as a whole.
      {"EmptyFile", Empty, {}, Ends::kFatal, "No sequences in in.fa"},
      {"NotFasta", NotFasta, {}, Ends::kFatal, "Input is not FASTA file"},
      {"LeadingBlankLine", LeadingBlankLine, {},
       Ends::kFatal, "Input is not FASTA file"},
      {"ByteOrderMark", ByteOrderMark, {}, Ends::kFatal, "Input is not FASTA file"},
      {"BinaryGarbage", BinaryGarbage, {}, Ends::kFatal, "Input is not FASTA file"},
      {"TruncatedLabelLine", TruncatedLabel, {}, Ends::kFatal,
       "Truncated FASTA file in.fa, label without end of line"},
      {"RecordOver16MiB", OverSixteenMiB, {}, Ends::kFatal,
       "Sequence too long (pos=0, bytes=16777216)"},
      {"AllRecordsBelowMinLen", AllBelowMinLen, {},
       Ends::kFatal, "No sequences in in.fa"},
      // Oddities a run survives: the bytes are dropped, one warning per run.
      {"GarbageInSequence", GarbageInSequence, {}, Ends::kOk,
       "\nWARNING: Invalid FASTA file 'in.fa', non-printing byte (hex 00) in "
       "sequence >sp0/ab=1\n", 5},
      {"GapsInSequence", Gaps, {}, Ends::kOk,
       "\nWARNING: Ignoring gaps in FASTA file 'in.fa'\n", 5},
      {"CarriageReturnLineFeed", CarriageReturns, {}, Ends::kOk, "", 5},
      {"NoFinalLineEnd", NoFinalLineEnd, {}, Ends::kOk, "", 5},
  };
}

// A label error at load goes on to point at --prepare.
std::string NotSpecies(const std::string &message) {
  const bool ends_line = !message.empty() && message.back() == '\n';
  return message + (ends_line ? "" : "\n") +
         "To make species input from any FASTA, use --prepare (see mivra --help).";
}

// The label grammar, numbering, chimeras and abundances.
std::vector<Row> LabelRows() {
  return {
      // The label grammar.
      {"PrefixNotSpOrCh", BadPrefix, {}, Ends::kFatal,
       NotSpecies("Invalid label, must start with sp or ch: xx0/ab=1")},
      {"LabelOneLetter", OneLetterLabel, {}, Ends::kFatal,
       NotSpecies("Invalid label, must start with sp or ch: s")},
      {"LabelEmpty", EmptyLabel, {}, Ends::kFatal,
       NotSpecies("Invalid label, must start with sp or ch: ")},
      {"IdNotInteger", IdNotInteger, {}, Ends::kFatal,
       NotSpecies("Invalid label, id not integer: sp1x/ab=1")},
      {"SegmentInSpeciesLabel", SegInSpecies, {}, Ends::kFatal,
       NotSpecies("Seg field invalid in species: sp0/ab=1/sp0:0-5")},
      {"SegmentWithoutNumbers", InvalidSeg, {}, Ends::kFatal, NotSpecies("Invalid seg: 'spx'")},
      {"NameInChimeraLabel", NameInChimera, {}, Ends::kFatal,
       NotSpecies("Name field invalid in chimera label: ch0/ab=1/name=x")},
      {"NoAbundanceField", NoAbundance, {}, Ends::kFatal,
       NotSpecies("Missing or invalid abundance field: sp0/name=x")},
      {"AbundanceNotANumber", AbundanceNotNumber, {}, Ends::kFatal,
       NotSpecies("Missing or invalid abundance field: sp0/ab=abc")},
      // The parser keeps the last "ab=", the abundance comes from the first.
      {"FirstAbundanceFieldZero", FirstAbundanceCounts, {}, Ends::kFatal,
       NotSpecies("Missing or invalid abundance field: sp0/ab=0/ab=3")},
      {"NoIdDigitsIsSpeciesZero", NoIdDigits, {}, Ends::kOk, "", 5, "\n>sp0/ab="},
      // Ids are read in 32-bit arithmetic and wrap: 4294967296 is species 0.
      {"IdWrapsToZero", IdWraps, {}, Ends::kOk, "", 5, "\n>sp0/ab="},

      // Numbering and chimeras, with and without the expected abundances.
      {"ChimeraInInput", ChimeraInInput, {}, Ends::kFatal,
       NotSpecies("Chimera in input file: ch0/ab=1/sp0:0-9\n")},
      {"ChimeraInInputExpAb", ChimeraInInput, {"--mivra_expab", "100"}, Ends::kFatal,
       NotSpecies("Chimera in input file: ch0/ab=1/sp0:0-9\n")},
      {"NumberedFromOne", NumberedFromOne, {}, Ends::kFatal,
       NotSpecies("Species not numbered sequentially from zero: sp1/ab=1\n")},
      {"NumberedFromOneExpAb", NumberedFromOne, {"--mivra_expab", "100"}, Ends::kFatal,
       NotSpecies("Species not numbered sequentially from zero: sp1/ab=1\n")},
      {"NumberSkipped", NumberSkipped, {}, Ends::kFatal,
       NotSpecies("Species not numbered sequentially from zero: sp2/ab=2\n")},
      {"NumberSkippedExpAb", NumberSkipped, {"--mivra_expab", "100"}, Ends::kFatal,
       NotSpecies("Species not numbered sequentially from zero: sp2/ab=2\n")},
      {"NumberRepeated", NumberRepeated, {}, Ends::kFatal,
       NotSpecies("Species not numbered sequentially from zero: sp0/ab=2\n")},

      // Abundances.
      {"NegativeAbundance", NegativeAbundance, {}, Ends::kFatal,
       NotSpecies("Missing or invalid abundance field: sp0/ab=-5")},
      {"ZeroAbundance", ZeroAbundance, {}, Ends::kFatal,
       NotSpecies("Missing or invalid abundance field: sp0/ab=0")},
      {"NanAbundance", NanAbundance, {}, Ends::kFatal,
       NotSpecies("Missing or invalid abundance field: sp0/ab=nan")},
      {"NanAbundanceExpAb", NanAbundance, {"--mivra_expab", "100"}, Ends::kFatal,
       NotSpecies("Missing or invalid abundance field: sp0/ab=nan")},
      {"InfiniteAbundance", InfiniteAbundance, {}, Ends::kFatal,
       NotSpecies("Missing or invalid abundance field: sp0/ab=inf")},
      {"AbundanceBeyondFloat", AbundanceBeyondFloat, {}, Ends::kFatal,
       NotSpecies("Missing or invalid abundance field: sp0/ab=1e39")},
      {"NegativeAbundanceExpAb", NegativeAbundance, {"--mivra_expab", "100"},
       Ends::kFatal, NotSpecies("Missing or invalid abundance field: sp0/ab=-5")},
  };
}

// Communities that cannot grow, and files that cannot be opened or created.
std::vector<Row> RunRows() {
  return {
      // Communities that cannot grow.
      {"AllShorterThanFlanksAndWord", AllTooShortForWords, {}, Ends::kFatal,
       "No word of length 8 occurs twice with positive abundance (--k 8, --flank 10)"},
      {"OneShorterThanFlanksAndWord", OneTooShortForWords, {}, Ends::kOk, "", 5},
      // No word of 8 letters occurs twice inside this one amplicon.
      {"OneSpeciesOnly", OneSpecies, {}, Ends::kFatal,
       "No word of length 8 occurs twice with positive abundance (--k 8, --flank 10)"},
      {"IdenticalSequencesOnly", IdenticalHomopolymers, {"--k", "4"}, Ends::kFatal,
       "No chimera joined the community in 10000 attempts (iteration 0)"},

      // Files that cannot be opened or created.
      {"MissingInput", nullptr, {}, Ends::kFatal,
       std::string("Cannot open in.fa") + kCreateFailed},
      {"OutputInMissingFolder", Good, {"--output", "nodir/out.fa"}, Ends::kFatal,
       std::string("Cannot create nodir/out.fa") + kCreateFailed},
      {"AccOutInMissingFolder", Good, {"--accout", "nodir/acc.fa"}, Ends::kFatal,
       std::string("Cannot create nodir/acc.fa") + kCreateFailed},
      {"LogInMissingFolder", Good, {"--log", "nodir/run.log"}, Ends::kFatal,
       std::string("Cannot create nodir/run.log") + kCreateFailed},
      {"InputIsAFolder", nullptr, {"--input", "."}, Ends::kFatal,
       "Cannot read .: Is a directory"},
      {"OutputDevFull", Good, {"--output", "/dev/full"}, Ends::kFatal,
       "Cannot write /dev/full: No space left on device"},
      {"AccOutDevFull", Good,
       {"--accout", "/dev/full", "--mivra_divlo", "0", "--mivra_divhi", "100",
        "--mivra_acc", "1"},
       Ends::kFatal, "Cannot write /dev/full: No space left on device"},
      {"MissingOptionFile", Good, {"file:", "opts.txt"}, Ends::kFatal,
       std::string("Cannot open opts.txt") + kCreateFailed},
      {"EmptyInputName", nullptr, {"--input", ""}, Ends::kFatal, "Missing --input"},
      {"NoOutputs", Good, {"--output", ""}, Ends::kFatal,
       "Must specify --output and/or --accout"},
  };
}

// Option values and command-line words.
std::vector<Row> OptionRows() {
  return {
      // Option values: unsigned.
      {"UintLetters", Good, {"--minlen", "abc"},
       Ends::kCmdLine, InvalidValue("abc", "minlen")},
      {"UintTrailingLetter", Good, {"--minlen", "5x"},
       Ends::kCmdLine, InvalidValue("5x", "minlen")},
      {"UintLeadingSpace", Good, {"--minlen", " 5"},
       Ends::kCmdLine, InvalidValue(" 5", "minlen")},
      {"UintPlusSign", Good, {"--minlen", "+5"},
       Ends::kCmdLine, InvalidValue("+5", "minlen")},
      {"UintHex", Good, {"--minlen", "0x10"},
       Ends::kCmdLine, InvalidValue("0x10", "minlen")},
      {"UintEmpty", Good, {"--minlen", ""}, Ends::kCmdLine, InvalidValue("", "minlen")},
      {"UintAbove32Bits", Good, {"--mivra_maxm", "4294967296"}, Ends::kCmdLine,
       InvalidValue("4294967296", "mivra_maxm")},
      {"UintFarAbove32Bits", Good, {"--randseed", "99999999999999999999"},
       Ends::kCmdLine,
       InvalidValue("99999999999999999999", "randseed")},
      {"UintNegative", Good, {"--minlen", "-3"}, Ends::kCmdLine,
       "Option --minlen cannot be negative"},
      {"UintMinusZero", Good, {"--randseed", "-0"}, Ends::kCmdLine,
       "Option --randseed cannot be negative"},
      {"UintLargestValue", Good, {"--mivra_maxm", "4294967295"}, Ends::kOk, "", 5},
      // Option values: float.
      {"FloatLetters", Good, {"--match", "abc"},
       Ends::kCmdLine, InvalidValue("abc", "match")},
      {"FloatTrailingLetter", Good, {"--match", "1.5x"},
       Ends::kCmdLine, InvalidValue("1.5x", "match")},
      {"FloatLeadingSpace", Good, {"--mivra_divlo", " 1"}, Ends::kCmdLine,
       InvalidValue(" 1", "mivra_divlo")},
      {"FloatEmpty", Good, {"--mivra_divhi", ""},
       Ends::kCmdLine, InvalidValue("", "mivra_divhi")},
      {"FloatNan", Good, {"--mivra_chab", "nan"},
       Ends::kCmdLine, InvalidValue("nan", "mivra_chab")},
      {"FloatInfinite", Good, {"--mivra_abfactor", "inf"}, Ends::kCmdLine,
       InvalidValue("inf", "mivra_abfactor")},
      {"FloatOverflows", Good, {"--mismatch", "-1e999"}, Ends::kCmdLine,
       InvalidValue("-1e999", "mismatch")},
      // Option values: out of the range the run can use.
      {"WordTooLong", Good, {"--k", "16"}, Ends::kFatal, "--k must be at most 15"},
      {"NoiseAbove100", Good, {"--mivra_abnoisepct", "101"}, Ends::kFatal,
       "--mivra_abnoisepct must be at most 100"},
      {"MatchNotPositive", Good, {"--match", "0"},
       Ends::kFatal, "Match score should be +ve"},
      {"MismatchNotNegative", Good, {"--mismatch", "0"}, Ends::kFatal,
       "Mismatch score should be -ve"},
      {"FlankLongerThanEverything", Good, {"--flank", "4294967295"}, Ends::kFatal,
       "No word of length 8 occurs twice with positive abundance (--k 8, "
       "--flank 4294967295)"},
      {"MaxLenBelowEverything", Good, {"--maxlen", "5"},
       Ends::kFatal, "No sequences in in.fa"},
      {"NoIterations", Good, {"--mivra_iters", "0"}, Ends::kOk, "", 3},
      // Missing values, unknown options and stray words.
      {"MissingValue", Good, {"--minlen"},
       Ends::kCmdLine, "Missing value for --minlen"},
      {"UnknownOption", Good, {"--nosuch", "1"},
       Ends::kCmdLine, "Option --nosuch is invalid"},
      {"OptionWithEquals", Good, {"--minlen=5"},
       Ends::kCmdLine, "Option --minlen=5 is invalid"},
      {"NoFormOfNonToggle", Good, {"--nominlen"},
       Ends::kCmdLine, "Option --nominlen is invalid"},
      {"BareDoubleDash", Good, {"--"}, Ends::kCmdLine, "Option -- is invalid"},
      {"UnknownShortOption", Good, {"-qx"}, Ends::kCmdLine, "Option -x is invalid"},
      {"PlainWord", Good, {"input.fa"},
       Ends::kCmdLine, "Expected - or --, got 'input.fa'"},
      {"LoneDash", Good, {"-"}, Ends::kCmdLine, "Expected - or --, got '-'"},
      {"EmptyWord", Good, {""}, Ends::kCmdLine, "Expected - or --, got ''"},
      {"OptionFileWordLast", Good, {"file:"},
       Ends::kCmdLine, "Expected - or --, got 'file:'"},
      {"BadValueInOptionFile", Good, {"file:", "opts.txt"}, Ends::kCmdLine,
       InvalidValue("ten", "k"), 0, "", {{"opts.txt", "--quiet # fine\n--k ten\n"}}},
      {"OptionFileNamesItself", Good, {"file:", "opts.txt"}, Ends::kCmdLine,
       "Option files nested too deeply", 0, "", {{"opts.txt", "file: opts.txt\n"}}},
      {"OptionFileNamesItselfThrice", Good, {"file:", "opts.txt"}, Ends::kCmdLine,
       "Too many option files (more than 1000)", 0, "",
       {{"opts.txt", "file: opts.txt file: opts.txt file: opts.txt\n"}}},
      // Option files are regular files of at most 16 MB: a device would be
      // read until memory runs out.
      {"OptionFileDevZero", Good, {"file:", "/dev/zero"}, Ends::kCmdLine,
       "Option file /dev/zero is not a regular file"},
      {"OptionFileDevUrandom", Good, {"file:", "/dev/urandom"}, Ends::kCmdLine,
       "Option file /dev/urandom is not a regular file"},
      {"OptionFileFolder", Good, {"file:", "."}, Ends::kCmdLine,
       "Option file . is not a regular file"},
      {"OptionFileOver16MB", Good, {"file:", "opts.txt"}, Ends::kCmdLine,
       "Option file opts.txt is larger than 16777216 bytes (16 MB)", 0, "",
       {{"opts.txt", "--quiet" + std::string(16u << 20, ' ') + "\n"}}},
  };
}

// Option values that a run survives or reports: an empty segment at a
// sequence end, a log that cannot be written, accept windows that hold
// nothing.
std::vector<Row> RobustnessRows() {
  const char *kNoAcceptHead = "\nWARNING: No chimera can be accepted with ";
  const char *kNoAcceptTail =
      ": accepted chimeras have minm to maxm segments and a top identity of "
      "at least divlo and below divhi percent\n";
  auto NoAccept = [&](const char *values) {
    return std::string(kNoAcceptHead) + values + kNoAcceptTail;
  };
  return {
      {"WordZeroFlankZero", Good, {"--k", "0", "--flank", "0", "--minlen", "0"},
       Ends::kOk, "", 5},
      {"LogDevFull", Good, {"--log", "/dev/full"}, Ends::kFatal,
       "Cannot write log file /dev/full: No space left on device"},
      {"IdentityWindowReversed", Good,
       {"--mivra_divlo", "97", "--mivra_divhi", "80"}, Ends::kOk,
       NoAccept("--mivra_minm 0 --mivra_maxm 4294967295 --mivra_divlo 97 "
                "--mivra_divhi 80"), 5},
      {"SegmentWindowReversed", Good, {"--mivra_minm", "3", "--mivra_maxm", "2"},
       Ends::kOk,
       NoAccept("--mivra_minm 3 --mivra_maxm 2 --mivra_divlo 0 --mivra_divhi 0"),
       5},
      {"IdentityWindowAbove100", Good,
       {"--mivra_divlo", "100.5", "--mivra_divhi", "200"}, Ends::kOk,
       NoAccept("--mivra_minm 0 --mivra_maxm 4294967295 --mivra_divlo 100.5 "
                "--mivra_divhi 200"), 5},
      // The windows set are open: no warning.
      {"WindowOpen", Good, {"--mivra_divlo", "0", "--mivra_divhi", "100",
       "--mivra_minm", "1", "--mivra_maxm", "1"}, Ends::kOk, "", 5},
  };
}

const std::vector<Row> &Rows() {
  static const std::vector<Row> rows = [] {
    std::vector<Row> all;
    for (auto part : {FileRows, LabelRows, RunRows, OptionRows, RobustnessRows}) {
      const std::vector<Row> some = part();
      all.insert(all.end(), some.begin(), some.end());
    }
    return all;
  }();
  return rows;
}

class BadInput : public ::testing::TestWithParam<Row> {};

TEST_P(BadInput, EndsAsStated) {
  const Row &row = GetParam();
  const std::string dir = MakeTempDir();
  if (row.Input != nullptr) WriteFile(dir + "/in.fa", row.Input());
  for (const auto &file : row.Files) WriteFile(dir + "/" + file.first, file.second);
  std::vector<std::string> args = kCommonArgs;
  args.insert(args.end(), row.Args.begin(), row.Args.end());

  const RunResult r = RunMivra(args, dir, kRunDeadlineSecs);
  // The generated 16 MiB input is not kept.
  unlink((dir + "/in.fa").c_str());
  ASSERT_NE(r.status, kHungStatus) << "no exit within the deadline";
  switch (row.End) {
    case Ends::kOk:
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, row.Message);
      {
        const std::string out = ReadFile(dir + "/out.fa");
        EXPECT_EQ(ParseFasta(out).size(), row.Records);
        EXPECT_NE(("\n" + out).find(row.OutputHas), std::string::npos) << out;
      }
      break;
    case Ends::kFatal: {
      EXPECT_EQ(r.status, 1);
      const std::string tail = "\n---Fatal error---\n" + row.Message + "\n";
      ASSERT_GE(r.err.size(), tail.size()) << r.err;
      EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
      break;
    }
    case Ends::kCmdLine:
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "\nInvalid command line\n" + row.Message +
                           "\nFor list of command-line options use --help.\n\n");
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInput, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row> &info) {
                           return std::string(info.param.Name);
                         });

// With no argument at all a first-time user gets the main commands; any
// argument, even one that names no input, keeps the usual report.
TEST(BadInputFile, NoArgumentsShowsTheUsage) {
  const std::string dir = MakeTempDir();
  const RunResult bare = RunMivra({}, dir, kRunDeadlineSecs);
  EXPECT_EQ(bare.status, 1);
  EXPECT_EQ(bare.out, "");
  EXPECT_EQ(bare.err.compare(0, 14, "\nUsage: mivra "), 0) << bare.err;
  for (const char *command : {"\n  mivra --input ", "\n  mivra --prepare ",
                              "--truthout", "\n  mivra --score ",
                              "\nAll options: mivra --help\n"})
    EXPECT_NE(bare.err.find(command), std::string::npos) << command;
  const RunResult log_only = RunMivra({"--log", "run.log"}, dir, kRunDeadlineSecs);
  EXPECT_EQ(log_only.status, 1);
  const std::string tail = "\n---Fatal error---\nMissing --input\n";
  ASSERT_GE(log_only.err.size(), tail.size()) << log_only.err;
  EXPECT_EQ(log_only.err.substr(log_only.err.size() - tail.size()), tail);
}

// chmod does not keep root out, so the row only means something otherwise.
TEST(BadInputFile, UnreadableInput) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  const std::string dir = MakeTempDir();
  WriteFile(dir + "/in.fa", Good());
  ASSERT_EQ(chmod((dir + "/in.fa").c_str(), 0), 0);
  const RunResult r = RunMivra(kCommonArgs, dir, kRunDeadlineSecs);
  EXPECT_EQ(r.status, 1);
  const std::string tail =
      "\n---Fatal error---\nCannot open in.fa, errno=13 Permission denied\n";
  ASSERT_GE(r.err.size(), tail.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail);
}

}  // namespace
