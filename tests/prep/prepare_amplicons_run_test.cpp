// --prepare --primers through the real binary: real 16S records made into
// one reference per fate (amplified on each strand, duplicate amplicon,
// each reason to drop), checked against products found by an independent
// regular-expression search; trimming; the log and the summary; the plain
// search forced gives the same files; the amplicon options elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "prep_fixtures.h"

namespace {

using namespace prep_testing;

// The V4 pair in IUPAC codes. The expected log line and summary quote these same texts.
const std::string k515F = "GTGYCAGCMGCCGCGGTAA";
const std::string k806R = "GGACTACNVGGGTWTCTAAT";

// Only ASCII a-z change, so the regular expressions below match lower-case references.
std::string Upper(std::string s) {
  for (char &c : s) c = char(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
  return s;
}

// Reverse complement of plain bases. Any letter other than ACGT or acgt is copied as it is, so
// this is used only on reference letters.
std::string RevComp(const std::string &s) {
  std::string out;
  for (auto it = s.rbegin(); it != s.rend(); ++it) {
    const char c = *it;
    const std::string from = "ACGTacgt", to = "TGCAtgca";
    const size_t at = from.find(c);
    out += at == std::string::npos ? c : to[at];
  }
  return out;
}

// A primer as a regular expression over plain bases.
std::string PrimerRegex(const std::string &primer) {
  // IUPAC ambiguity codes as character classes. A, C, G and T have no entry and stay literal, and
  // N matches any letter.
  const std::vector<std::pair<char, const char *>> codes = {
      {'R', "[AG]"}, {'Y', "[CT]"}, {'S', "[CG]"}, {'W', "[AT]"},  {'K', "[GT]"},
      {'M', "[AC]"}, {'B', "[CGT]"}, {'D', "[AGT]"}, {'H', "[ACT]"}, {'V', "[ACG]"},
      {'N', "."}};
  std::string re;
  for (char c : primer) {
    std::string piece(1, c);
    for (const auto &code : codes)
      if (code.first == c) piece = code.second;
    re += piece;
  }
  return re;
}

// The V4 product of the strand given (first forward site, then the first
// reverse site after it) as [start, end) of `seq`, or false.
bool ExactV4(const std::string &seq, size_t &start, size_t &end) {
  // Upper-casing lets a lower-case record such as a7 be searched with upper-case classes.
  const std::string upper = Upper(seq);
  std::smatch f, r;
  // regex_search finds the leftmost forward site, which is the one the product starts at.
  if (!std::regex_search(upper, f, std::regex(PrimerRegex(k515F)))) return false;
  // The reverse primer's reverse complement, worked out by hand:
  // GGACTACNVGGGTWTCTAAT -> ATTAGAWACCCBNGTAGTCC.
  const std::string tail = upper.substr(f.position(0) + f.length(0));
  if (!std::regex_search(tail, r, std::regex(PrimerRegex("ATTAGAWACCCBNGTAGTCC"))))
    return false;
  start = size_t(f.position(0));
  // r's position is relative to `tail`, so the forward match's length is added back. For example,
  // with the forward site at 10 (19 letters) and the reverse site found at 250 of tail (20
  // letters), end = 10 + 19 + 270 = 299.
  end = start + size_t(f.length(0)) + size_t(r.position(0) + r.length(0));
  return true;
}

// Parses species-12.fa once per Fixture. Seq(i) throws if i is out of range.
struct Fixture {
  std::vector<FastaRecord> species = ParseFasta(ReadFile(DataPath("species-12.fa")));
  const std::string &Seq(unsigned i) const { return species.at(i).Seq; }
};

// One reference per fate, from species-12.fa records 0-6.
std::string FateReferences(const Fixture &fx) {
  std::string a4 = fx.Seq(0);
  // Flipping one base before the product makes a4 differ from a0 as a reference while keeping the
  // same amplicon, so it must be dropped as a duplicate.
  a4[100] = a4[100] == 'A' ? 'C' : 'A';  // outside the V4 product
  std::string a5 = fx.Seq(4);
  // Removing 150 letters inside the product brings it under V4's 200-letter minimum while both
  // primer sites stay.
  a5.erase(550, 150);  // inside it: 150 letters shorter
  const std::string &r5 = fx.Seq(5);
  // Each record is written in 80-letter lines. a2 stops at 700, losing the reverse site; a3 starts
  // at 520, losing the forward site. a6 moves the part from 700 on in front, so the reverse site
  // comes before the forward site.
  return ">a0 as read\n" + Lines(fx.Seq(0), 80) +
         ">a1 written the other way\n" + Lines(RevComp(fx.Seq(1)), 80) +
         ">a2 cut before the reverse site\n" + Lines(fx.Seq(2).substr(0, 700), 80) +
         ">a3 cut after the forward site\n" + Lines(fx.Seq(3).substr(520), 80) +
         ">a4 a0 with a change outside V4\n" + Lines(a4, 80) +
         ">a5 V4 shortened\n" + Lines(a5, 80) +
         ">a6 rotated: the reverse site comes first\n" +
         Lines(r5.substr(700) + r5.substr(0, 700), 80) +
         ">a7 lower case\n" + Lines(Lower(fx.Seq(6)), 80);
}

std::string Row(const std::string &cols) { return cols + "\n"; }

TEST(PrepareAmplicons, EveryFateInTheMapAndTheProductsOfAnIndependentSearch) {
  const Fixture fx;
  // `quiet` is false so the summary block reaches stderr, where it is checked at the end.
  const Prepared p = Prepare(FateReferences(fx), {"--primers", "V4"}, {}, false);
  ASSERT_EQ(p.run.status, 0) << p.run.err;
  // The expected products come from ExactV4, not from the binary, so both sides must agree on each
  // start and end.
  size_t s0, e0, s1, e1, s5, e5, s7, e7;
  ASSERT_TRUE(ExactV4(fx.Seq(0), s0, e0));
  ASSERT_TRUE(ExactV4(fx.Seq(1), s1, e1));
  std::string a5 = fx.Seq(4);
  a5.erase(550, 150);
  ASSERT_TRUE(ExactV4(a5, s5, e5));
  ASSERT_TRUE(ExactV4(fx.Seq(6), s7, e7));
  const std::string v0 = fx.Seq(0).substr(s0, e0 - s0);
  const std::string v1 = fx.Seq(1).substr(s1, e1 - s1);
  // The written amplicon keeps the input's case, so a7's product is expected in lower case.
  const std::string v7 = Lower(fx.Seq(6).substr(s7, e7 - s7));
  // Only a0, a1 and a7 are written, as sp0 .. sp2, each named by its label's first word and each
  // at ab=1000 when no --abmodel is given.
  EXPECT_EQ(p.fasta, Fasta80("sp0/ab=1000/name=a0", v0) + Fasta80("sp1/ab=1000/name=a1", v1) +
                         Fasta80("sp2/ab=1000/name=a7", v7));
  // a1 as read is the other strand: its product's coordinates are mirrored.
  const size_t l1 = fx.Seq(1).size();
  // Coordinates are 1-based and inclusive: start is s + 1 and end is e.
  const auto n = [](size_t v) { return std::to_string(v); };
  // For the minus strand, a product at [s1, e1) of the record's reverse complement sits at l1 - e1
  // + 1 .. l1 - s1 in the record as written. For example, l1 = 1500, s1 = 500 and e1 = 790 give
  // 711 .. 1000. The duplicate keeps its coordinates and sp0's name but no abundance. too_short
  // keeps coordinates but no species, and the three without a product are '.' throughout.
  EXPECT_EQ(p.map,
            Row("species\tlabel\tlength\tabundance\tfate\tstrand\tstart\tend\t"
                "fwd_diffs\trev_diffs") +
                Row("sp0\ta0 as read\t" + n(v0.size()) + "\t1000\tamplified\t+\t" +
                    n(s0 + 1) + "\t" + n(e0) + "\t0\t0") +
                Row("sp1\ta1 written the other way\t" + n(v1.size()) +
                    "\t1000\tamplified\t-\t" + n(l1 - e1 + 1) + "\t" + n(l1 - s1) +
                    "\t0\t0") +
                Row(".\ta2 cut before the reverse site\t.\t.\tno_reverse_site\t.\t.\t.\t.\t.") +
                Row(".\ta3 cut after the forward site\t.\t.\tno_forward_site\t.\t.\t.\t.\t.") +
                Row("sp0\ta4 a0 with a change outside V4\t" + n(v0.size()) +
                    "\t.\tduplicate\t+\t" + n(s0 + 1) + "\t" + n(e0) + "\t0\t0") +
                Row(".\ta5 V4 shortened\t.\t.\ttoo_short\t+\t" + n(s5 + 1) + "\t" +
                    n(e5) + "\t0\t0") +
                Row(".\ta6 rotated: the reverse site comes first\t.\t.\tno_product\t."
                    "\t.\t.\t.\t.") +
                Row("sp2\ta7 lower case\t" + n(v7.size()) + "\t1000\tamplified\t+\t" +
                    n(s7 + 1) + "\t" + n(e7) + "\t0\t0"));
  const std::vector<std::string> lines = PrepareLogLines(p.log);
  ASSERT_EQ(lines.size(), 8u) << p.log;
  EXPECT_EQ(lines[1],
            "Prepare: primers V4 (515F GTGYCAGCMGCCGCGGTAA, 806R GGACTACNVGGGTWTCTAAT), "
            "up to 0 substitutions per primer (none in the last 3 bases), products of "
            "200 to 400 letters, primers kept");
  // "4 of 8" counts the duplicate a4 as amplified.
  EXPECT_EQ(lines[2],
            "Prepare: 4 of 8 references amplified (1 from the other strand); dropped: "
            "1 without a forward site, 1 without a reverse site, 1 without a product "
            "(sites not facing each other), 1 too short");
  // The four amplified lengths include a4, which has v0's length, so v0 appears twice.
  std::vector<size_t> lengths = {v0.size(), v0.size(), v1.size(), v7.size()};
  std::sort(lengths.begin(), lengths.end());
  const size_t middle = lengths[1] + lengths[2];
  // The median of four is the mean of the middle two: 253 and 254 give "253.5", while 253 and 253
  // give "253".
  const std::string median = n(middle / 2) + (middle % 2 ? ".5" : "");
  const std::string length_text = "min " + n(lengths[0]) + ", median " + median +
                                  ", max " + n(lengths[3]);
  EXPECT_EQ(lines[3], "Prepare: amplicon lengths " + length_text);
  EXPECT_EQ(lines[4], "Prepare: 1 duplicate amplicons dropped, 3 distinct");
  EXPECT_EQ(lines[6], "Prepare: 3 species written to sp.fa");
  const std::string summary =
      "\nWARNING: 1 duplicate amplicons dropped (same letters as the amplicon of an "
      "earlier reference in raw.fa, case ignored)\n"
      "\nAmplicons\n"
      "  Primers     V4 (515F GTGYCAGCMGCCGCGGTAA, 806R GGACTACNVGGGTWTCTAAT), up to 0 "
      "substitutions per primer\n"
      "  Amplified   4 of 8 references (1 from the other strand)\n"
      "  Dropped     4: 1 without a forward site, 1 without a reverse site, 1 without a "
      "product (sites not facing each other), 1 too short\n"
      "  Lengths     " + length_text + " (primers kept)\n"
      "  Duplicates  1 amplicons the same as an earlier one, dropped\n"
      "  Species     3 written to sp.fa\n";
  // The summary must be the very end of stderr, so the check compares only the tail.
  ASSERT_GE(p.run.err.size(), summary.size());
  EXPECT_EQ(p.run.err.substr(p.run.err.size() - summary.size()), summary);
}

// Trimming drops the 19 and 20 primer letters and changes nothing else.
TEST(PrepareAmplicons, TrimmedAmpliconsAreTheKeptOnesWithoutPrimers) {
  const Fixture fx;
  const Prepared kept = Prepare(FateReferences(fx), {"--primers", "V4"});
  const Prepared trimmed = Prepare(FateReferences(fx), {"--primers", "V4", "--trim_primers"});
  ASSERT_EQ(trimmed.run.status, 0) << trimmed.run.err;
  const std::vector<FastaRecord> a = ParseFasta(kept.fasta), b = ParseFasta(trimmed.fasta);
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(b[i].Label, a[i].Label);
    // The primers are 19 and 20 letters, so trimming keeps letters 19 .. size - 21 of each kept
    // amplicon, with labels unchanged.
    EXPECT_EQ(b[i].Seq, a[i].Seq.substr(k515F.size(), a[i].Seq.size() - 39));
  }
  EXPECT_NE(PrepareLogLines(trimmed.log)[1].find("primers trimmed"), std::string::npos);
}

// A primer copied from an RNA sequence (U for T, either case) amplifies
// what its DNA form does, as references with U are read as T.
TEST(PrepareAmplicons, PrimersWrittenWithUAmplifyAsWithT) {
  const Fixture fx;
  // Turns every upper-case T into U. The reverse primer is also lowered, to cover both cases.
  auto rna = [](std::string primer) {
    for (char &c : primer)
      if (c == 'T') c = 'U';
    return primer;
  };
  const Prepared dna = Prepare(FateReferences(fx), {"--primers", k515F + "," + k806R});
  const Prepared written_rna = Prepare(
      FateReferences(fx), {"--primers", rna(k515F) + "," + Lower(rna(k806R))});
  ASSERT_EQ(written_rna.run.status, 0) << written_rna.run.err;
  // a5's shortened product lies between the custom pair's default minimum of 50 and V4's minimum
  // of 200, so it is written here as a fourth species.
  EXPECT_EQ(ParseFasta(written_rna.fasta).size(), 4u);  // the custom pair's wider window
  EXPECT_EQ(written_rna.fasta, dna.fasta);
  EXPECT_EQ(written_rna.map, dna.map);
}

// The same files and log with the plain search forced, on every bundled
// reference, with substitutions, sampling and a random abundance model.
TEST(PrepareAmplicons, PlainSearchForcedGivesTheSameFiles) {
  const std::string gold = ReadFile(DataPath("gold16s-first-half.fa"));
  const std::vector<std::string> args = {"--primers", "V3V4", "--primer_maxdiffs", "2",
                                         "--sample", "1000", "--abmodel", "lognormal"};
  // The variable is set only around the first run, so the second run uses the default search on
  // the same input and options.
  setenv("MIVRA_REFERENCE", "1", 1);
  const Prepared plain = Prepare(gold, args);
  unsetenv("MIVRA_REFERENCE");
  const Prepared fast = Prepare(gold, args);
  ASSERT_EQ(fast.run.status, 0) << fast.run.err;
  // --sample 1000 must leave exactly 1000 species after the amplicon step.
  EXPECT_EQ(ParseFasta(fast.fasta).size(), 1000u);
  EXPECT_EQ(plain.fasta, fast.fasta);
  EXPECT_EQ(plain.map, fast.map);
  // Only the "Prepare: " lines of the two logs are compared.
  EXPECT_EQ(PrepareLogLines(plain.log), PrepareLogLines(fast.log));
}

TEST(PrepareAmplicons, AmpliconOptionsOutsidePrepareAreRefused) {
  const std::string dir = MakeTempDir();
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"--primers", "V4"},
        std::vector<std::string>{"--trim_primers"},
        std::vector<std::string>{"--amplicon_maxlen", "300"}}) {
    // --input without --prepare starts a simulation, where each amplicon option must be refused
    // before out.fa is written.
    std::vector<std::string> all = {"--input", DataPath("species-12.fa"), "--output",
                                    "out.fa", "--quiet"};
    all.insert(all.end(), args.begin(), args.end());
    const RunResult r = RunMivra(all, dir);
    EXPECT_EQ(r.status, 1);
    // The message names the first word of the row's arguments, the option itself.
    const std::string want =
        args[0] + " is an option of --prepare, not of a simulation\n";
    EXPECT_EQ(r.err.substr(r.err.size() - want.size()), want) << r.err;
    EXPECT_FALSE(FileExists(dir + "/out.fa"));
  }
}

}  // namespace
