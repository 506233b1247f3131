// The troff source of mivra(1). The option entries come from the option
// set, walked as --help walks it; only the surrounding prose is written here.
#include "util/option_manpage.h"

#include <cstdio>
#include <string>

#include "util/option_set.h"
#include "util/options.h"

namespace {

// The largest 32-bit value is the table's way of saying "no limit".
constexpr unsigned kNoLimit = 4294967295u;

// Raw troff, written verbatim and never passed through TroffEscape, so its hyphens carry their
// escapes already.
const char *const kNameSection =
    ".SH NAME\n"
    "mivra \\- simulate the PCR chimeras of a 16S community and score chimera"
    " detectors against them\n";

// .nf and .fi switch off filling, so each of the four invocation forms stays on a line of its own.
const char *const kSynopsisSection =
    ".SH SYNOPSIS\n"
    ".nf\n"
    "\\fBmivra \\-\\-input\\fR \\fIspecies.fa\\fR \\fB\\-\\-output\\fR"
    " \\fIcommunity.fa\\fR [\\fIoptions\\fR]\n"
    "\\fBmivra \\-\\-prepare\\fR \\fIrefs.fa\\fR \\fB\\-\\-output\\fR"
    " \\fIspecies.fa\\fR [\\fIoptions\\fR]\n"
    "\\fBmivra \\-\\-score\\fR \\fIcalls\\fR \\fB\\-\\-truth\\fR"
    " \\fItruth.tsv\\fR [\\fIoptions\\fR]\n"
    "\\fBmivra \\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
    ".fi\n";

// Paragraphs of plain text, escaped when written.
const char *const kDescription[] = {
    "mivra grows a community from reference 16S sequences (the species, each"
    " with an abundance) over a number of iterations, adding the chimeras"
    " that PCR makes between them. A chimera whose segment count and top"
    " identity to a species fall in the accept windows is accepted; the"
    " others join the community and may be parents in later iterations."
    " Every chimera's label says which stretches of which species it is made"
    " of. The same input, options and seed give the same files, whatever the"
    " number of threads.",
    "The first form simulates: the community goes to --output, the accepted"
    " chimeras to --accout and the trace of every chimera made to --log."
    " --truthout writes what every record really is; --depth draws a"
    " sequencing run of the community, written dereplicated by --derepout.",
    "The second form (--prepare) turns any nucleotide FASTA, plain or gzip,"
    " into species input, with abundances from a model or a table.",
    "The third form (--score) scores a chimera detector's calls (a vsearch"
    " --uchimeout table, or a FASTA file of the records it kept or flagged)"
    " against the --truthout table, for all records, by segment count and by"
    " top-identity bin.",
    "Started with no argument at all, mivra prints its main commands.",
};

// This is one paragraph, so Paragraphs gives it a single .PP.
const char *const kOptionsIntro[] = {
    "Options are words of the command line, or of an option file: the words"
    " \"file: opts.txt\" read more options from opts.txt (white space"
    " separates words; a # starts a comment). A value is a uint, a whole"
    " number from 0 to 4294967295; a float, a decimal number; or a str,"
    " text. A --[no] option is switched on or off, and is off unless given."
    " mivra --help lists the same options in the same groups.",
};

const char *const kFilesIntro[] = {
    "Every file a run writes but the log is written under a staging name"
    " (NAME.tmp) and renamed into place with the others once the run has"
    " succeeded; a run that fails or is stopped (SIGINT, SIGTERM, SIGHUP)"
    " removes them and leaves the files of an earlier run as they were. A"
    " name ending in .gz is written gzip-compressed. No file a run writes"
    " may be one it reads, and no two written roles may share a file: such"
    " a run stops before it writes anything. An option file must be a"
    " regular file of at most 16 MB.",
    "docs/formats.md of the source distribution describes every file: the"
    " species and chimera labels, the truth table, the score table, the log"
    " and the dereplicated FASTA.",
};

// Raw troff: each .TP takes the next line (".B 0", ".B 1") as the tag and indents the text that
// follows under it.
const char *const kExitStatusSection =
    ".SH \"EXIT STATUS\"\n"
    ".TP\n"
    ".B 0\n"
    "Success, \\fB\\-\\-help\\fR, \\fB\\-\\-version\\fR, and the early stop at"
    " \\fB\\-\\-mivra_acc\\fR.\n"
    ".TP\n"
    ".B 1\n"
    "Any error: a one-line message follows \"\\-\\-\\-Fatal error\\-\\-\\-\" on"
    " standard error and in the log; command-line mistakes print \"Invalid"
    " command line\".\n";

// A few whole command lines per command, each runnable on the bundled data
// from the source folder, so a reader can start from one that works.
struct ManExample {
  // Prose naming what the example does, escaped when written.
  const char *what;
  // Command lines can span several lines through backslash-newline continuations. Escaping turns
  // each backslash into \e, so the page shows it literally.
  const char *command;
};

const ManExample kExamples[] = {
    {"Simulate three iterations of 32 chimeras from the twelve bundled"
     " species, keeping those 80 to 97% identical to a species apart:",
     "mivra --input data/species-12.fa --output community.fa \\\n"
     "  --accout accepted.fa --log run.log --mivra_iters 3 \\\n"
     "  --mivra_nperiter 32 --mivra_divlo 80 --mivra_divhi 97"},
    {"Prepare species from references, with lognormal abundances and the V4"
     " amplicon of each:",
     "mivra --prepare data/species-100.fa --output species.fa \\\n"
     "  --abmodel lognormal --primers V4 --randseed 1"},
    {"Simulate with the truth table and a sequencing run of 100,000 reads,"
     " dereplicated and as paired FASTQ:",
     "mivra --input species.fa --output community.fa --truthout truth.tsv \\\n"
     "  --depth 100000 --derepout derep.fa --chimera_share 0.1 \\\n"
     "  --fastqout fastq"},
    {"Score a detector's calls against the truth:",
     "vsearch --uchime_denovo derep.fa --uchimeout calls.tsv\n"
     "mivra --score calls.tsv --truth truth.tsv --scoreout score.tsv"},
    {"Three samples of one community, each its own PCR, with a count table:",
     "mivra --input species.fa --output community.fa --truthout truth.tsv \\\n"
     "  --samples 3 --depth 20000 --countout counts.tsv --fastqout samples"},
};

// Each example becomes a prose paragraph, followed by its command in no-fill mode indented 4 ens
// by .RS/.RE. Because TroffEscape resets its line-start check after every newline, each
// continuation line of a command is guarded separately.
std::string ExamplesSection() {
  std::string out = ".SH EXAMPLES\n";
  for (const ManExample &example : kExamples) {
    out += ".PP\n" + TroffEscape(example.what) + "\n";
    out += ".PP\n.nf\n.RS 4\n" + TroffEscape(example.command) + "\n.RE\n.fi\n";
  }
  return out;
}

const char *const kSeeAlsoSection =
    ".SH \"SEE ALSO\"\n"
    ".BR vsearch (1),\n"
    ".BR snakemake (1)\n"
    ".PP\n"
    "README.md and docs/ of the mivra source distribution: docs/options.md"
    " (the option reference), docs/formats.md, docs/benchmark.md,"
    " docs/grid.md, docs/performance.md and docs/internals.md.\n";

// Each text becomes ".PP" followed by its escaped text. A count of zero gives an empty string.
std::string Paragraphs(const char *const *texts, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i)
    out += ".PP\n" + TroffEscape(texts[i]) + "\n";
  return out;
}

// N is deduced from the array, so adding a paragraph to one of the arrays needs no count to be
// updated.
template <size_t N>
std::string Paragraphs(const char *const (&texts)[N]) {
  return Paragraphs(texts, N);
}

// The placeholder after a value option's name. Flags and toggles take no value, so they get the
// empty word, which EntryTag then leaves out.
const char *ValueWord(OptionType type) {
  switch (type) {
    case OptionType::kUint:
      return "uint";
    case OptionType::kFloat:
      return "float";
    case OptionType::kStr:
      return "str";
    case OptionType::kFlag:
    case OptionType::kToggle:
      break;
  }
  return "";
}

// The default, as the table gives it, where it tells a reader something:
// not where the help text states it already, and not for the zeros, empty
// texts and switched-off switches that mean "not asked for" (the OPTIONS
// section says that switches are off unless given).
std::string DefaultText(const OptionInfo &info) {
  // The test is case-sensitive and looks anywhere in the text. For example, mivra_iters's
  // "(default 10)" suppresses a second "Default: 10".
  if (info.Help.find("default") != std::string::npos) return "";
  // The buffer is zero-initialised, so a zero uint or float leaves it empty and the function
  // returns "".
  char text[64] = "";
  switch (info.Type) {
    case OptionType::kUint:
      // For example, mivra_maxm and mivra_acc show "no limit" rather than 4294967295.
      if (*info.UintValue == kNoLimit) return "no limit";
      if (*info.UintValue != 0) snprintf(text, sizeof(text), "%u", *info.UintValue);
      break;
    case OptionType::kFloat:
      // %g drops trailing zeros, so match 1.0 gives "1" and mismatch -2.0 gives "-2".
      if (*info.FloatValue != 0.0)
        snprintf(text, sizeof(text), "%g", *info.FloatValue);
      break;
    case OptionType::kStr:
      // Returned unescaped and possibly empty; OptionEntry escapes the whole help text later. For
      // example, abmodel gives "uniform".
      return *info.StrValue;
    case OptionType::kToggle:
      // Each dereference assumes the pointer that matches Type is bound. A toggle that defaults to
      // off shows nothing.
      return *info.BoolValue ? "on" : "";
    case OptionType::kFlag:
      break;
  }
  return text;
}

// The tag line of an entry, as --help shows it: "-q, --quiet",
// "--[no]trunclabels", "--minlen uint".
std::string EntryTag(const OptionInfo &info) {
  std::string tag;
  // ShortName is a single letter, so "q" becomes "\fB\-q\fR, " ahead of the long name.
  if (info.ShortName != "-") tag += "\\fB\\-" + info.ShortName + "\\fR, ";
  tag += "\\fB\\-\\-";
  if (info.Type == OptionType::kToggle) tag += "[no]";
  tag += TroffEscape(info.LongName) + "\\fR";
  const std::string word = ValueWord(info.Type);
  if (!word.empty()) tag += " \\fI" + word + "\\fR";
  return tag;
}

// If the help text lacks a final period, one is added before the default. For example, minlen
// gives "Minimum sequence length. Default: 10." The .TP puts the tag on its own line and indents
// the text beneath it.
std::string OptionEntry(const OptionInfo &info) {
  std::string help = info.Help;
  const std::string default_text = DefaultText(info);
  if (!default_text.empty()) {
    if (!help.empty() && help.back() != '.') help += '.';
    help += " Default: " + default_text + ".";
  }
  return ".TP\n" + EntryTag(info) + "\n" + TroffEscape(help) + "\n";
}

// For each title, this walks the whole set, which is ordered by long name, and keeps the entries
// that OptionGroupTitle places there. Within a group, options therefore come in byte order, not
// table order. The group comes from the names in GroupRows, not from OptionInfo::Group. A title
// with no entries gets no .SS heading.
std::string OptionsSection() {
  std::string out = ".SH OPTIONS\n";
  out += Paragraphs(kOptionsIntro);
  for (const std::string &title : OptionGroupTitles()) {
    std::string entries;
    for (const auto &entry : GetOptionSet())
      if (OptionGroupTitle(entry.first) == title)
        entries += OptionEntry(entry.second);
    if (!entries.empty())
      out += ".SS \"" + title + " options\"\n" + entries;
  }
  return out;
}

}  // namespace

// line_start is true at the start of the text and after each newline. A period or apostrophe there
// gets the zero-width \& in front, so troff does not read the line as a request. For example,
// "--output" becomes "\-\-output". Every other character passes through unchanged.
std::string TroffEscape(const std::string &text) {
  std::string out;
  bool line_start = true;
  for (char c : text) {
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
    line_start = (c == '\n');
  }
  return out;
}

std::string ManPageText() {
  // Redefining the set puts every option back to its table default, so the defaults shown are the
  // table's and not any parsed values. This also discards values parsed earlier in the same
  // process.
  DefineAllOptions();
  std::string out;
  // The .TH fields are the title, the section 1, an empty date, the source "mivra 1.0.<revision>"
  // and the manual name. kRevisionText is appended without escaping.
  out += ".TH MIVRA 1 \"\" \"mivra 1.0.";
  out += kRevisionText;
  out += "\" \"User Commands\"\n";
  // Left-aligned and unhyphenated: an option name is never split across
  // lines, so what a reader copies from the page is what the program takes.
  out += ".nh\n.ad l\n";
  out += kNameSection;
  out += kSynopsisSection;
  out += ".SH DESCRIPTION\n" + Paragraphs(kDescription);
  out += OptionsSection();
  out += ".SH FILES\n" + Paragraphs(kFilesIntro);
  out += kExitStatusSection;
  out += ExamplesSection();
  out += kSeeAlsoSection;
  return out;
}
