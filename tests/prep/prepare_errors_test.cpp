// Mistakes with --prepare through the real binary, one row per case: each
// ends with status 1 and its message, and leaves no output file behind.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "prep_fixtures.h"

namespace {

using namespace prep_testing;

using NamedFiles = std::vector<std::pair<std::string, std::string>>;

// One failing case. `input` is a function, so raw.fa's text is made only when the row runs; the
// captureless lambda in NotFasta converts to this pointer type. `files` defaults to none.
struct ErrorRow {
  const char *name;
  std::string (*input)();  // contents of raw.fa
  std::vector<std::string> args;  // after --prepare raw.fa
  std::string message;
  NamedFiles files = {};  // more files beside raw.fa
};

// Lets googletest print a failing row as its name rather than its fields.
void PrintTo(const ErrorRow &row, std::ostream *os) { *os << row.name; }

// The two output files each row checks are absent afterwards.
const std::vector<std::string> kOutputs = {"--output", "sp.fa", "--mapout", "map.tsv"};

// Puts the outputs first, so a row lists only the options it is about. Rows that test a missing or
// misplaced output pass their own list instead.
std::vector<std::string> WithOutputs(std::vector<std::string> args) {
  args.insert(args.begin(), kOutputs.begin(), kOutputs.end());
  return args;
}

// A file abundance model reading `abfile`, with the standard outputs in front.
std::vector<std::string> FileModel(const std::string &abfile) {
  return WithOutputs({"--abmodel", "file", "--abfile", abfile});
}

// A profile of r0 .. r3 with a good value each, then `last` as the line
// for r4.
NamedFiles Profile(const std::string &last) {
  return {{"ab.tsv", "r0\t1\nr1\t2\nr2\t3\nr3\t4\n" + last}};
}

// An empty raw.fa gives the same "No sequences" message as a file whose records are all too short.
std::string Empty() { return ""; }
// Eleven of the twelve amplify with V4, each with its own amplicon.
std::string SpeciesTwelve() { return ReadFile(DataPath("species-12.fa")); }
// Both records, of 7 and 4 letters, are shorter than the default --minlen, so none is left to
// prepare.
std::string AllShort() { return ">a x\nACGTACG\n>b y\nACGT\n"; }

// errno 2, as given when a named file does not exist, is part of the expected message text.
const std::string kNoSuchFile = ", errno=2 No such file or directory";

// Built once for INSTANTIATE_TEST_SUITE_P. Each row's message is the last line the binary must
// print.
std::vector<ErrorRow> Rows() {
  return {
      {"NoOutput", FiveReferences, {"--mapout", "map.tsv"}, "--prepare needs --output"},
      {"SampleZero", FiveReferences, WithOutputs({"--sample", "0"}),
       "--sample must be at least 1"},
      {"SampleAboveCount", FiveReferences, WithOutputs({"--sample", "6"}),
       "--sample 6 is more than the 5 distinct sequences in raw.fa"},
      // Duplicates do not count: four distinct of five records.
      {"SampleAboveDistinctCount", RawReferences, WithOutputs({"--sample", "5"}),
       "--sample 5 is more than the 4 distinct sequences in raw.fa"},
      {"UnknownModel", FiveReferences, WithOutputs({"--abmodel", "zipf"}),
       "Unknown --abmodel 'zipf': expected uniform, powerlaw, exponential, "
       "lognormal or file"},
      {"FileModelWithoutAbfile", FiveReferences, WithOutputs({"--abmodel", "file"}),
       "--abmodel file needs --abfile"},
      {"AbfileWithoutFileModel", FiveReferences, WithOutputs({"--abfile", "ab.tsv"}),
       "--abfile needs --abmodel file", Profile("r4\t5\n")},
      {"AbfileMissing", FiveReferences, FileModel("none.tsv"),
       "Cannot open none.tsv" + kNoSuchFile},
      {"AbfileMissesASpecies", FiveReferences, FileModel("ab.tsv"),
       "--abfile ab.tsv has no abundance for 'r4' (label r4 reference 4)",
       Profile("r5\t5\n")},
      {"AbfileZero", FiveReferences, FileModel("ab.tsv"),
       "--abfile ab.tsv line 5: abundance of 'r4' must be a number above 0, got '0'",
       Profile("r4\t0\n")},
      {"AbfileNegative", FiveReferences, FileModel("ab.tsv"),
       "--abfile ab.tsv line 5: abundance of 'r4' must be a number above 0, got '-2'",
       Profile("r4\t-2\n")},
      {"AbfileNotANumber", FiveReferences, FileModel("ab.tsv"),
       "--abfile ab.tsv line 5: abundance of 'r4' must be a number above 0, got '12abc'",
       Profile("r4\t12abc\n")},
      {"AbfileEmptyAbundance", FiveReferences, FileModel("ab.tsv"),
       "--abfile ab.tsv line 5: abundance of 'r4' must be a number above 0, got ''",
       Profile("r4\t\n")},
      {"AbfileNan", FiveReferences, FileModel("ab.tsv"),
       "--abfile ab.tsv line 5: abundance of 'r4' must be a number above 0, got 'nan'",
       Profile("r4\tnan\n")},
      {"AbfileInfinite", FiveReferences, FileModel("ab.tsv"),
       "--abfile ab.tsv line 5: abundance of 'r4' must be a number above 0, got '1e999'",
       Profile("r4\t1e999\n")},
      {"AbfileOneColumn", FiveReferences, FileModel("ab.tsv"),
       "--abfile ab.tsv line 5: expected a label's first word, a tab and an "
       "abundance, got 'r4 5'",
       Profile("r4 5\n")},
      {"AbfileThreeColumns", FiveReferences, FileModel("ab.tsv"),
       "--abfile ab.tsv line 5: expected a label's first word, a tab and an "
       "abundance, got 'r4\t5\t6'",
       Profile("r4\t5\t6\n")},
      {"AbfileWordListedTwice", FiveReferences, FileModel("ab.tsv"),
       "--abfile ab.tsv line 5: 'r0' is listed twice", Profile("r0\t5\n")},
      {"LogNormalNegativeSigma", FiveReferences,
       WithOutputs({"--abmodel", "lognormal", "--abparam", "-1"}),
       "--abparam -1 is out of range for --abmodel lognormal: the sigma must "
       "be a number above 0"},
      {"PowerLawZeroExponent", FiveReferences,
       WithOutputs({"--abmodel", "powerlaw", "--abparam", "0"}),
       "--abparam 0 is out of range for --abmodel powerlaw: the exponent must "
       "be a number above 0"},
      {"ExponentialNegativeRate", FiveReferences,
       WithOutputs({"--abmodel", "exponential", "--abparam", "-0.5"}),
       "--abparam -0.5 is out of range for --abmodel exponential: the rate "
       "must be a number above 0"},
      {"AbparamWithUniform", FiveReferences, WithOutputs({"--abparam", "2"}),
       "--abparam has no meaning with --abmodel uniform"},
      {"TruncatedLabelsAsked", FiveReferences, WithOutputs({"--trunclabels"}),
       "--trunclabels cannot be used with --prepare: the full label goes to --mapout"},
      // --primers: the text of the pair, the budget, the window.
      {"PrimersUnknownName", FiveReferences, WithOutputs({"--primers", "V5"}),
       "--primers 'V5' is neither a named pair (V4, V3V4, V4V5 or full) nor two "
       "primers FWD,REV"},
      {"PrimersNoComma", FiveReferences,
       WithOutputs({"--primers", "GTGYCAGCMGCCGCGGTAA GGACTACNVGGGTWTCTAAT"}),
       "--primers 'GTGYCAGCMGCCGCGGTAA GGACTACNVGGGTWTCTAAT' is neither a named "
       "pair (V4, V3V4, V4V5 or full) nor two primers FWD,REV"},
      {"PrimersThreeOfThem", FiveReferences,
       WithOutputs({"--primers", "GTGYCAGCMGCC,GGACTACNVGGG,AAAACCCCGGGG"}),
       "--primers 'GTGYCAGCMGCC,GGACTACNVGGG,AAAACCCCGGGG': expected two primers "
       "FWD,REV, got more commas"},
      {"PrimersNotIupac", FiveReferences,
       WithOutputs({"--primers", "GTGYCAGCMGCCGCGGTAA,GGACTACNVGGGTXTCTAAT"}),
       "--primers 'GTGYCAGCMGCCGCGGTAA,GGACTACNVGGGTXTCTAAT': 'X' at position 14 of "
       "the reverse primer is not an IUPAC nucleotide code (ACGTRYSWKMBDHVN)"},
      {"PrimersRnaAndBadLetter", FiveReferences,
       WithOutputs({"--primers", "GUGYCAGCMGCCGCGGUAA,GGACTACNVGGGTWTCTAAZ"}),
       "--primers 'GUGYCAGCMGCCGCGGUAA,GGACTACNVGGGTWTCTAAZ': 'Z' at position 20 of "
       "the reverse primer is not an IUPAC nucleotide code (ACGTRYSWKMBDHVN)"},
      {"PrimersEmptyReverse", FiveReferences,
       WithOutputs({"--primers", "GTGYCAGCMGCCGCGGTAA,"}),
       "--primers 'GTGYCAGCMGCCGCGGTAA,': the reverse primer is empty"},
      {"PrimersEmpty", FiveReferences, WithOutputs({"--primers", ""}),
       "--primers '' is neither a named pair (V4, V3V4, V4V5 or full) nor two "
       "primers FWD,REV"},
      {"PrimerTooShort", FiveReferences,
       WithOutputs({"--primers", "GTGYCAG,GGACTACNVGGGTWTCTAAT"}),
       "--primers 'GTGYCAG,GGACTACNVGGGTWTCTAAT': the forward primer has 7 letters, "
       "expected 8 to 64"},
      {"PrimerMaxdiffsAboveFive", FiveReferences,
       WithOutputs({"--primers", "V4", "--primer_maxdiffs", "6"}),
       "--primer_maxdiffs 6 is above 5: a primer that differs more from its site "
       "does not prime"},
      // A bound not given is named as the pair's default.
      {"AmpliconWindowEmpty", FiveReferences,
       WithOutputs({"--primers", "V4", "--amplicon_minlen", "401"}),
       "--amplicon_minlen 401 is above V4's default --amplicon_maxlen 400 (with "
       "--primers V4)"},
      {"AmpliconMaxlenBelowDefaultMinlen", FiveReferences,
       WithOutputs({"--primers", "V4", "--amplicon_maxlen", "100"}),
       "V4's default --amplicon_minlen 200 is above --amplicon_maxlen 100 (with "
       "--primers V4)"},
      {"AmpliconBothBoundsGiven", FiveReferences,
       WithOutputs({"--primers", "V4", "--amplicon_minlen", "300", "--amplicon_maxlen", "250"}),
       "--amplicon_minlen 300 is above --amplicon_maxlen 250 (with --primers V4)"},
      {"AmpliconMaxlenBelowCustomDefault", FiveReferences,
       WithOutputs({"--primers", "GTGYCAGCMGCCGCGGTAA,GGACTACNVGGGTWTCTAAT",
                    "--amplicon_maxlen", "10"}),
       "The default --amplicon_minlen 50 is above --amplicon_maxlen 10 (with "
       "--primers GTGYCAGCMGCCGCGGTAA,GGACTACNVGGGTWTCTAAT)"},
      {"MaxdiffsWithoutPrimers", FiveReferences, WithOutputs({"--primer_maxdiffs", "1"}),
       "--primer_maxdiffs needs --primers"},
      {"TrimWithoutPrimers", FiveReferences, WithOutputs({"--trim_primers"}),
       "--trim_primers needs --primers"},
      {"MinlenWithoutPrimers", FiveReferences, WithOutputs({"--amplicon_minlen", "10"}),
       "--amplicon_minlen needs --primers"},
      {"MaxlenWithoutPrimers", FiveReferences, WithOutputs({"--amplicon_maxlen", "10"}),
       "--amplicon_maxlen needs --primers"},
      // The five references are 250 letters from inside the V4 region's gene.
      {"NothingAmplifies", FiveReferences, WithOutputs({"--primers", "full"}),
       "No reference in raw.fa amplified with --primers full (27F "
       "AGAGTTTGATCMTGGCTCAG, 1492R CGGTTACCTTGTTACGACTT): 5 without a forward site"},
      {"NothingAmplifiesCustom", FiveReferences,
       WithOutputs({"--primers", "GTGYCAGCMGCCGCGGTAA,GGACTACNVGGGTWTCTAAT"}),
       "No reference in raw.fa amplified with --primers "
       "GTGYCAGCMGCCGCGGTAA,GGACTACNVGGGTWTCTAAT: 3 without a forward site, 2 "
       "without a reverse site"},
      {"SampleAboveDistinctAmplicons", SpeciesTwelve,
       WithOutputs({"--primers", "V4", "--sample", "12"}),
       "--sample 12 is more than the 11 distinct amplicons from raw.fa"},
      {"EmptyFile", Empty, WithOutputs({}), "No sequences in raw.fa"},
      {"NoSequenceLeftAfterMinLen", AllShort, WithOutputs({}), "No sequences in raw.fa"},
      {"NotFasta", [] { return std::string("hello\n"); }, WithOutputs({}),
       "Input is not FASTA file: raw.fa (the first line that is not blank or "
       "a ';' comment does not start with '>')"},
      {"AbfileHexAbundance", FiveReferences, FileModel("ab.tsv"),
       "--abfile ab.tsv line 5: abundance of 'r4' must be a number above 0, "
       "got '0x10'",
       Profile("r4\t0x10\n")},
      {"OutputInMissingFolder", FiveReferences,
       {"--output", "nodir/sp.fa", "--mapout", "map.tsv"},
       "Cannot create nodir/sp.fa: No such file or directory"},
      {"MapInMissingFolder", FiveReferences,
       {"--output", "sp.fa", "--mapout", "nodir/map.tsv"},
       "Cannot create nodir/map.tsv: No such file or directory"},
  };
}

class PrepareError : public ::testing::TestWithParam<ErrorRow> {};

// Each row runs in a new folder, so files left by one row cannot satisfy another.
TEST_P(PrepareError, EndsWithItsMessageAndWritesNothing) {
  const ErrorRow &row = GetParam();
  const std::string dir = MakeTempDir();
  // The row's input function runs here, writing raw.fa before any extra files.
  WriteFile(dir + "/raw.fa", row.input());
  for (const auto &f : row.files) WriteFile(dir + "/" + f.first, f.second);
  // No --log is given, so any log file is not checked. --quiet goes before the row's arguments.
  std::vector<std::string> args = {"--prepare", "raw.fa", "--quiet"};
  args.insert(args.end(), row.args.begin(), row.args.end());
  const RunResult r = RunMivra(args, dir);
  EXPECT_EQ(r.status, 1);
  // The message must follow the fatal-error header and end stderr exactly.
  const std::string tail = "\n---Fatal error---\n" + row.message + "\n";
  // Guards the substr below, which would take a position past the end if stderr were shorter than
  // the tail.
  ASSERT_GE(r.err.size(), tail.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
  // Both files must be absent for every row, including errors found after the inputs were read.
  EXPECT_FALSE(FileExists(dir + "/sp.fa"));
  EXPECT_FALSE(FileExists(dir + "/map.tsv"));
}

// Each row's name becomes its test name, so the names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, PrepareError, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<ErrorRow> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
