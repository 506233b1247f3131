// --prepare --fake_models and --variants through the binary: every fake
// model re-derived letter by letter from its two species at its shared
// word, every variant exactly its drawn number of substitutions from its
// species (the numbers uniform over --variant_diffs), both in --mapout and
// carried to the truth table; bad values refused before anything exists.
#include <gtest/gtest.h>

#include <algorithm>

#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using testing_support::DataPath;
using testing_support::FastaRecord;
using testing_support::FileExists;
using testing_support::MakeTempDir;
using testing_support::ParseFasta;
using testing_support::ReadFile;
using testing_support::RunMivra;

constexpr size_t kWord = 10;   // the shared word at a fake's breakpoint
constexpr size_t kFlank = 10;  // letters at each end no word may cover

// Upper-cases so sequences compare regardless of case.
std::string Upper(std::string s) {
  for (char &c : s) c = char(toupper((unsigned char)c));
  return s;
}

// The label field starting with `key`, without it; "" when none.
std::string Field(const std::string &label, const std::string &key) {
  // Labels are '/'-separated fields, and the first field with key as a prefix wins. A field that
  // is present but has an empty value also comes back as "".
  std::istringstream fields(label);
  for (std::string field; std::getline(fields, field, '/');)
    if (field.rfind(key, 0) == 0) return field.substr(key.size());
  return "";
}

// stoul stops at the first non-digit, so "sp12:3" also yields 12.
unsigned SpeciesNumber(const std::string &text) {  // "sp12" -> 12
  return unsigned(std::stoul(text.substr(2)));
}

struct Prepared {
  std::string dir;
  std::vector<FastaRecord> species;
  std::string map;
};

// Every run uses the same input and --randseed 5 in a fresh directory, so two calls with the same
// extra options should write the same files.
Prepared Prepare(const std::vector<std::string> &more) {
  Prepared p;
  p.dir = MakeTempDir();
  std::vector<std::string> args = {"--prepare", DataPath("species-100.fa"), "--output",
                                   p.dir + "/species.fa", "--mapout", p.dir + "/map.tsv",
                                   "--randseed", "5", "--quiet"};
  args.insert(args.end(), more.begin(), more.end());
  const auto run = RunMivra(args);
  EXPECT_EQ(run.status, 0) << run.err;
  p.species = ParseFasta(ReadFile(p.dir + "/species.fa"));
  p.map = ReadFile(p.dir + "/map.tsv");
  return p;
}

// Declared ahead so that the test calling it can come first.
void CheckFakeModels(const Prepared &p);

// Splits a tab-separated line; getline yields no cell after a trailing tab.
std::vector<std::string> Cells(const std::string &line) {
  std::vector<std::string> cells;
  std::istringstream fields(line);
  for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
  return cells;
}

// Of whole references, and of V4 amplicons (made of the amplicons, as a
// detector reads them).
TEST(MadeSpecies, FakeModelsAreTheirTwoSpeciesJoinedAtASharedWord) {
  // Two runs of 40 sampled references: one of whole references with an 85 to 97 identity window
  // for the fakes, and one of V4 amplicons. options.back() ("97" or "V4") names each run in
  // failure traces.
  const std::vector<std::string> more[] = {
      {"--fake_models", "0.25", "--mivra_divlo", "85", "--mivra_divhi", "97"},
      {"--fake_models", "0.25", "--primers", "V4"}};
  for (const std::vector<std::string> &options : more) {
    std::vector<std::string> args = {"--sample", "40"};
    args.insert(args.end(), options.begin(), options.end());
    SCOPED_TRACE(options.back());
    CheckFakeModels(Prepare(args));
  }
}

void CheckFakeModels(const Prepared &p) {
  // 40 sampled references plus 0.25 × 40 = 10 fakes.
  ASSERT_EQ(p.species.size(), 50u);
  std::set<std::string> letters;
  // The set holds upper-cased letters, so two species differing only in case would collapse and
  // fail the size check.
  for (const FastaRecord &r : p.species) letters.insert(Upper(r.Seq));
  EXPECT_EQ(letters.size(), p.species.size()) << "every species' letters are its own";
  for (size_t i = 0; i < p.species.size(); ++i) {
    const std::string &label = p.species[i].Label;
    const std::string made = Field(label, "made=");
    // The 40 sampled references come first and carry no made field; the fakes follow, named from
    // fake0.
    if (i < 40) {
      EXPECT_EQ(made, "") << label;
      continue;
    }
    SCOPED_TRACE(label);
    EXPECT_EQ(Field(label, "name="), "fake" + std::to_string(i - 40));
    // fake:sp<A>:0-<p-1>+sp<B>:<q>-<|B|-1>
    ASSERT_EQ(made.rfind("fake:sp", 0), 0u);
    const size_t plus = made.find('+');
    // For "fake:sp3:0-99+sp7:50-1200", skipping the 5 letters of "fake:" gives left "sp3:0-99" and
    // right "sp7:50-1200", so cut is 100 and q is 50.
    const std::string left = made.substr(5, plus - 5), right = made.substr(plus + 1);
    const unsigned a = SpeciesNumber(left), b = SpeciesNumber(right);
    ASSERT_LT(a, 40u);
    ASSERT_LT(b, 40u);
    EXPECT_NE(a, b);
    const std::string &A = p.species[a].Seq, &B = p.species[b].Seq;
    // The left part must start at A's letter 0 and the right part must end at B's last letter, so
    // only the cut and q are free.
    EXPECT_EQ(left.substr(left.find(':')), ":0-" + left.substr(left.find('-') + 1));
    const size_t cut = std::stoul(left.substr(left.find('-') + 1)) + 1;
    const size_t q = std::stoul(right.substr(right.find(':') + 1));
    EXPECT_EQ(std::stoul(right.substr(right.find('-') + 1)), B.size() - 1);
    // With kWord and kFlank both 10, a cut at 100 needs A to have at least 120 letters: the cut
    // past 10 letters of flank, then the 10-letter word, then 10 more.
    EXPECT_GE(cut, kFlank);
    EXPECT_LE(cut + kWord + kFlank, A.size());
    EXPECT_GE(q, kFlank);
    EXPECT_LE(q + kWord + kFlank, B.size());
    // Case is ignored for the shared word, but the joined sequence must equal A's and B's letters
    // exactly, case included.
    EXPECT_EQ(Upper(A.substr(cut, kWord)), Upper(B.substr(q, kWord))) << "the shared word";
    EXPECT_EQ(p.species[i].Seq, A.substr(0, cut) + B.substr(q)) << "letter by letter";
    // Its map row, after the references' rows (an amplicon map has a fate).
    const std::string row = "sp" + std::to_string(i) + "\tfake" + std::to_string(i - 40) + "\t" +
                            std::to_string(p.species[i].Seq.size()) + "\t";
    // The prefix ending at the length locates the row whatever columns follow it.
    const size_t at = p.map.find(row);
    ASSERT_NE(at, std::string::npos) << p.map;
    const std::string line = p.map.substr(at, p.map.find('\n', at) - at);
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    // Columns by their header names: an iupac column follows made_from
    // when the references' ambiguity codes were resolved.
    const std::vector<std::string> header = Cells(p.map.substr(0, p.map.find('\n')));
    // Cells are matched to the header by count, so a missing or extra tab fails here.
    ASSERT_EQ(cells.size(), header.size()) << line;
    const size_t made_from = std::find(header.begin(), header.end(), "made_from") - header.begin();
    ASSERT_LT(made_from, header.size());
    EXPECT_EQ(cells[made_from], made);
    // An amplicon map's row: fate made, no strand, place or primer diffs.
    if (made_from == 10)
      EXPECT_EQ(std::vector<std::string>(cells.begin() + 4, cells.begin() + 10),
                std::vector<std::string>({"made", ".", ".", ".", ".", "."}));
    else
      EXPECT_EQ(made_from, 4u) << line;
  }
  // After the loop, the header itself must name made_from, since fakes were made.
  const std::string header = p.map.substr(0, p.map.find('\n'));
  EXPECT_NE(header.find("\tmade_from"), std::string::npos) << header;
}

TEST(MadeSpecies, VariantsDifferByExactlyTheirDrawnSubstitutions) {
  // --variants 1 gives each of the 100 species one variant at half its species' abundance.
  const Prepared p = Prepare({"--variants", "1", "--variant_diffs", "2-5",
                              "--variant_ratio", "0.5", "--abmodel", "lognormal"});
  ASSERT_EQ(p.species.size(), 200u);
  std::map<unsigned, unsigned> drawn;  // substitutions -> variants
  std::set<unsigned> sources;
  for (size_t i = 100; i < 200; ++i) {
    const std::string &label = p.species[i].Label;
    SCOPED_TRACE(label);
    const std::string made = Field(label, "made=");
    ASSERT_EQ(made.rfind("variant:sp", 0), 0u);
    // "variant:" is 8 letters, so the rest starts at "sp"; the drawn count follows the last colon.
    const unsigned s = SpeciesNumber(made.substr(8));
    const unsigned d = unsigned(std::stoul(made.substr(made.rfind(':') + 1)));
    ASSERT_LT(s, 100u);
    EXPECT_TRUE(sources.insert(s).second) << "one variant per species";
    // Each variant is named after its species, with _v and its own index among the variants,
    // counted from 0.
    EXPECT_EQ(Field(label, "name="),
              Field(p.species[s].Label, "name=") + "_v" + std::to_string(i - 100));
    const std::string &from = p.species[s].Seq, &seq = p.species[i].Seq;
    ASSERT_EQ(seq.size(), from.size());
    unsigned differ = 0;
    for (size_t k = 0; k < seq.size(); ++k) {
      if (seq[k] == from[k]) continue;
      ++differ;
      // A changed position holds one of ACGT, differs from the old base ignoring case, and keeps
      // the old letter's case.
      EXPECT_NE(std::string("ACGT").find(char(toupper((unsigned char)seq[k]))),
                std::string::npos);
      EXPECT_NE(Upper(seq.substr(k, 1)), Upper(from.substr(k, 1)));
      EXPECT_EQ(bool(islower((unsigned char)seq[k])), bool(islower((unsigned char)from[k])));
    }
    // The lengths already match, so the count of differing positions must be exactly the drawn
    // number.
    EXPECT_EQ(differ, d);
    ++drawn[d];
    const double ab = std::stod(Field(label, "ab=")), own = std::stod(Field(p.species[s].Label, "ab="));
    // Half the species' abundance, within a relative 1e-5 plus an absolute 1e-9 for a zero
    // abundance.
    EXPECT_NEAR(ab, 0.5 * own, 0.5 * own * 1e-5 + 1e-9);
  }
  // 100 draws uniform over 2..5: 25 expected each; chi-square with 3
  // degrees of freedom below 32.9 (probability 1e-6).
  double chi = 0;
  for (unsigned d = 2; d <= 5; ++d) chi += (drawn[d] - 25.0) * (drawn[d] - 25.0) / 25.0;
  // operator[] adds only the keys drawn or looped over, so four keys means no draw fell outside
  // 2..5.
  EXPECT_EQ(drawn.size(), 4u);
  EXPECT_LT(chi, 32.9);
}

// The map and the truth table say what each made species was made from;
// the simulation takes them as species.
TEST(MadeSpecies, MapAndTruthSayWhatTheyWereMadeFrom) {
  // 20 sampled references plus 0.2 × 20 = 4 fakes and 4 variants make 28.
  const Prepared p = Prepare({"--sample", "20", "--fake_models", "0.2", "--variants", "0.2"});
  ASSERT_EQ(p.species.size(), 28u);
  std::istringstream map(p.map);
  std::string line;
  std::getline(map, line);
  // species-100.fa has ambiguity codes: the iupac column comes last.
  EXPECT_EQ(line, "species\tlabel\tlength\tabundance\tmade_from\tiupac");
  // Map rows follow the species order, and a species that was not made shows '.' in made_from.
  for (size_t i = 0; std::getline(map, line); ++i) {
    const std::string made = Field(p.species.at(i).Label, "made=");
    EXPECT_EQ(Cells(line).at(4), made.empty() ? "." : made) << line;
  }
  // One iteration of 5 is enough to write the truth table.
  const auto run = RunMivra({"--input", p.dir + "/species.fa", "--output", p.dir + "/out.fa",
                             "--truthout", p.dir + "/truth.tsv", "--mivra_iters", "1",
                             "--mivra_nperiter", "5", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream truth(ReadFile(p.dir + "/truth.tsv"));
  std::getline(truth, line);
  std::vector<std::string> header;
  std::istringstream names(line);
  for (std::string name; std::getline(names, name, '\t');) header.push_back(name);
  // The column is found by name, so its place in the truth table is not fixed here.
  const size_t made_from = size_t(
      std::find(header.begin(), header.end(), "made_from") - header.begin());
  ASSERT_LT(made_from, header.size()) << line;
  for (size_t i = 0; i < p.species.size(); ++i) {
    ASSERT_TRUE(std::getline(truth, line));
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
    const std::string made = Field(p.species[i].Label, "made=");
    // The fourth column says "species" for every row, made ones included; the truth table writes
    // "NA" where the map writes '.'.
    EXPECT_EQ(cells.at(3), "species");
    EXPECT_EQ(cells.at(made_from), made.empty() ? "NA" : made) << line.substr(0, 40);
  }
}

TEST(MadeSpecies, SameSeedSameFilesAndNothingMadeWithoutTheOptions) {
  // All three runs share the seed. plain has no made options, while made and again have the same
  // ones: 30 + 3 + 3 = 36 species.
  const Prepared plain = Prepare({"--sample", "30"});
  const Prepared made = Prepare({"--sample", "30", "--fake_models", "0.1", "--variants", "0.1"});
  const Prepared again = Prepare({"--sample", "30", "--fake_models", "0.1", "--variants", "0.1"});
  EXPECT_EQ(ReadFile(made.dir + "/species.fa"), ReadFile(again.dir + "/species.fa"));
  EXPECT_EQ(made.map, again.map);
  ASSERT_EQ(made.species.size(), 36u);
  // Made species are appended after the sampled ones without changing which references were
  // sampled.
  for (size_t i = 0; i < 30; ++i) EXPECT_EQ(made.species[i].Seq, plain.species[i].Seq);
  // With nothing made, the map has no made_from column at all.
  EXPECT_EQ(plain.map.find("made_from"), std::string::npos);
}

// One bad option set, the message it must produce, and a name for the test.
struct Refusal {
  const char *name;
  std::vector<std::string> args;
  const char *message;
};

void PrintTo(const Refusal &c, std::ostream *os) { *os << c.name; }

class MadeSpeciesRefusal : public ::testing::TestWithParam<Refusal> {};

// A refused option set must end with status 1 and its message on stderr, with no output file
// written.
TEST_P(MadeSpeciesRefusal, StopsBeforeAnyFileExists) {
  const std::string dir = MakeTempDir();
  // 0.5 of species-12.fa's 12 species is the 6 fakes named in the last row's message.
  std::vector<std::string> args = {"--prepare", DataPath("species-12.fa"), "--output",
                                   dir + "/out.fa"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const auto run = RunMivra(args);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_FALSE(FileExists(dir + "/out.fa"));
}

// Messages are matched as substrings, so some rows give only the quoted value.
INSTANTIATE_TEST_SUITE_P(
    Options, MadeSpeciesRefusal,
    ::testing::Values(
        Refusal{"ShareAboveOne", {"--fake_models", "1.5"}, "--fake_models must be from 0 to 1, not 1.5"},
        Refusal{"NegativeShare", {"--variants", "-0.1"}, "--variants must be from 0 to 1, not -0.1"},
        Refusal{"DiffsFromZero", {"--variants", "0.5", "--variant_diffs", "0-2"},
                "--variant_diffs must be A-B (or A) with 1 <= A <= B <= 1000, not '0-2'"},
        Refusal{"DiffsBackwards", {"--variants", "0.5", "--variant_diffs", "3-1"},
                "not '3-1'"},
        Refusal{"DiffsNotNumbers", {"--variants", "0.5", "--variant_diffs", "a-b"}, "not 'a-b'"},
        Refusal{"RatioZero", {"--variants", "0.5", "--variant_ratio", "0"},
                "--variant_ratio must be above 0, not 0"},
        Refusal{"DiffsWithoutVariants", {"--variant_diffs", "1-3"},
                "--variant_diffs and --variant_ratio need --variants"},
        Refusal{"CopiesFromZero", {"--copies", "0-3"},
                "--copies must be A-B (or A) with 1 <= A <= B <= 100, not '0-3'"},
        Refusal{"CopiesBackwards", {"--copies", "5-2"}, "not '5-2'"},
        Refusal{"CopiesPastMost", {"--copies", "2-101"}, "not '2-101'"},
        Refusal{"CopiesNotNumbers", {"--copies", "four"}, "not 'four'"},
        Refusal{"RatioWithCopiesOnly", {"--copies", "2-4", "--variant_ratio", "2"},
                "--variant_diffs and --variant_ratio need --variants"},
        Refusal{"WindowWithoutFakes", {"--mivra_divlo", "80"},
                "--mivra_divlo and --mivra_divhi go with --prepare only as the identity "
                "window of --fake_models"},
        Refusal{"EmptyWindow", {"--fake_models", "0.5", "--mivra_divlo", "97", "--mivra_divhi", "90"},
                "no fake model can lie in that identity window"},
        Refusal{"WindowNothingMeets", {"--fake_models", "0.5", "--mivra_divlo", "0", "--mivra_divhi", "30"},
                "Fake model 1 of 6: no attempt of 10000 made one in the identity window"}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

}  // namespace
