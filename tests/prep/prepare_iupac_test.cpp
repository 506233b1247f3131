// Ambiguity codes in real references: --prepare resolves each to one base
// it allows, drawn from --randseed, and lists it in the map; --keep_iupac
// writes them as read. (The prepared species then simulating into a
// community that checks out is prepared_data_sim_test.cpp.)
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "prep/iupac_codes.h"
#include "prep_fixtures.h"

namespace {

using namespace prep_testing;

struct PreparedData {
  RunResult run;
  std::string fasta;
  std::string map;
  std::string log;
};

PreparedData PrepareData(const char *data, std::vector<std::string> extra) {
  const std::string dir = MakeTempDir();
  std::vector<std::string> args = {"--prepare", DataPath(data), "--output", "sp.fa",
                                   "--mapout", "map.tsv", "--log", "run.log", "--quiet"};
  args.insert(args.end(), extra.begin(), extra.end());
  PreparedData p;
  p.run = RunMivra(args, dir);
  if (p.run.status != 0) return p;
  p.fasta = ReadFile(dir + "/sp.fa");
  p.map = ReadFile(dir + "/map.tsv");
  p.log = ReadFile(dir + "/run.log");
  return p;
}

std::vector<std::string> Split(const std::string &text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(sep, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The iupac column by species (sp<i>), empty when the map has none.
std::map<std::string, std::string> IupacColumn(const std::string &map) {
  std::vector<std::string> lines = Split(map, '\n');
  const std::vector<std::string> header = Split(lines.at(0), '\t');
  std::map<std::string, std::string> column;
  if (header.back() != "iupac") return column;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::vector<std::string> cells = Split(lines[i], '\t');
    EXPECT_EQ(cells.size(), header.size()) << lines[i];
    if (cells[0] == ".") continue;
    // Under --primers a duplicate's row names its species with "."; the
    // row of the reference the species is lists the codes.
    if (cells.back() != ".") column[cells[0]] = cells.back();
    else column.emplace(cells[0], ".");
  }
  return column;
}

struct Listed {
  unsigned pos = 0;  // 0-based
  char code = 0;
  char base = 0;
};

// "12:N>A,40:r>g" as the map writes it; "." for none.
std::vector<Listed> ParseListed(const std::string &text) {
  std::vector<Listed> codes;
  if (text == ".") return codes;
  for (const std::string &item : Split(text, ',')) {
    const size_t colon = item.find(':');
    EXPECT_EQ(item.size(), colon + 4) << item;
    EXPECT_EQ(item[colon + 2], '>') << item;
    codes.push_back({unsigned(std::stoul(item.substr(0, colon))) - 1,
                     item[colon + 1], item[colon + 3]});
  }
  return codes;
}

bool IsCode(char c) { return BasesOfIupacCode(c)[0] != '\0'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool Allows(char code, char base) {
  return strchr(BasesOfIupacCode(code), Upper(base)) != nullptr &&
         (code >= 'a') == (base >= 'a');  // the record's case kept
}

TEST(IupacCodes, EachCodeAllowsItsBasesInEitherCase) {
  const std::vector<std::pair<char, const char *>> table = {
      {'R', "AG"},  {'Y', "CT"},  {'S', "CG"},  {'W', "AT"},
      {'K', "GT"},  {'M', "AC"},  {'B', "CGT"}, {'D', "AGT"},
      {'H', "ACT"}, {'V', "ACG"}, {'N', "ACGT"}, {'n', "ACGT"},
      {'y', "CT"},  {'A', ""},    {'t', ""},    {'U', ""},
      {'-', ""},    {'.', ""},    {'X', ""}};
  for (const auto &row : table)
    EXPECT_STREQ(BasesOfIupacCode(row.first), row.second) << row.first;
}

struct IupacCase {
  const char *name;
  const char *data;
  std::vector<std::string> options;
};

void PrintTo(const IupacCase &c, std::ostream *os) { *os << c.name; }

class PrepareIupac : public testing::TestWithParam<IupacCase> {};

std::vector<std::string> With(std::vector<std::string> a, std::vector<std::string> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The run that keeps the codes is the same run but for them: same species,
// same letters except where the map lists a code, each resolved to a base
// it allows, and no code left anywhere.
TEST_P(PrepareIupac, ResolvesEveryCodeToABaseItAllowsAndListsIt) {
  const IupacCase &c = GetParam();
  const PreparedData kept = PrepareData(c.data, With(c.options, {"--keep_iupac"}));
  const PreparedData resolved = PrepareData(c.data, c.options);
  ASSERT_EQ(kept.run.status, 0) << kept.run.err;
  ASSERT_EQ(resolved.run.status, 0) << resolved.run.err;
  EXPECT_TRUE(IupacColumn(kept.map).empty());
  EXPECT_EQ(kept.log.find("ambiguity codes"), std::string::npos);

  const std::vector<FastaRecord> as_read = ParseFasta(kept.fasta);
  const std::vector<FastaRecord> species = ParseFasta(resolved.fasta);
  const std::map<std::string, std::string> column = IupacColumn(resolved.map);
  ASSERT_EQ(species.size(), as_read.size());
  ASSERT_EQ(column.size(), species.size());
  unsigned codes = 0;
  for (size_t i = 0; i < species.size(); ++i) {
    const std::string sp = "sp" + std::to_string(i);
    const std::string &letters = species[i].Seq;
    for (char ch : letters) ASSERT_FALSE(IsCode(ch)) << sp;
    if (species[i].Label.find("/made=") != std::string::npos) {
      EXPECT_EQ(column.at(sp), ".") << "made of resolved letters: " << sp;
      continue;
    }
    ASSERT_EQ(species[i].Label, as_read[i].Label);
    std::string expected = as_read[i].Seq;
    for (const Listed &l : ParseListed(column.at(sp))) {
      ASSERT_LT(l.pos, expected.size()) << sp;
      EXPECT_EQ(expected[l.pos], l.code) << sp << " at " << l.pos + 1;
      EXPECT_TRUE(Allows(l.code, l.base)) << sp << " " << l.code << ">" << l.base;
      expected[l.pos] = l.base;
      ++codes;
    }
    EXPECT_EQ(letters, expected) << sp << ": a code resolved but not listed, "
                                 << "or a letter changed that was no code";
  }
  EXPECT_GT(codes, 0u);
  EXPECT_NE(resolved.log.find("Prepare: " + std::to_string(codes) + " ambiguity codes"),
            std::string::npos)
      << resolved.log;

  const PreparedData again = PrepareData(c.data, c.options);
  EXPECT_EQ(again.fasta, resolved.fasta);
  EXPECT_EQ(again.map, resolved.map);
  const PreparedData other_seed = PrepareData(c.data, With(c.options, {"--randseed", "77"}));
  EXPECT_NE(IupacColumn(other_seed.map), column);
}

INSTANTIATE_TEST_SUITE_P(
    Bundled, PrepareIupac,
    testing::Values(
        IupacCase{"Species100", "species-100.fa", {"--randseed", "5"}},
        // Lower-case codes resolve to lower-case bases.
        IupacCase{"MixedCaseSampled", "species-1000-mixedcase.fa",
                  {"--sample", "300", "--abmodel", "lognormal"}},
        IupacCase{"V4Amplicons", "species-100.fa", {"--primers", "V4", "--randseed", "3"}},
        IupacCase{"FakeModelsAndVariants", "species-100.fa",
                  {"--fake_models", "0.1", "--variants", "0.1"}}),
    [](const testing::TestParamInfo<IupacCase> &info) {
      return std::string(info.param.name);
    });

// The base is uniform over those a code allows: on the 4,616 codes of the
// bundled gold references, the chosen base's rank among the allowed ones
// passes a chi-square test per number allowed (2, 3, 4: 6 degrees of
// freedom, 22.46 at p = 0.001). Always the first base, or a modulus off by
// one, gives hundreds.
TEST(PrepareIupac, BasesAreUniformAmongThoseAllowed) {
  const PreparedData p = PrepareData("gold16s-first-half.fa", {"--randseed", "11"});
  ASSERT_EQ(p.run.status, 0) << p.run.err;
  unsigned counts[5][4] = {};
  unsigned total = 0;
  for (const auto &entry : IupacColumn(p.map))
    for (const Listed &l : ParseListed(entry.second)) {
      const char *bases = BasesOfIupacCode(l.code);
      counts[strlen(bases)][strchr(bases, Upper(l.base)) - bases]++;
      ++total;
    }
  ASSERT_EQ(total, 4616u);
  double chi2 = 0;
  for (unsigned allowed = 2; allowed <= 4; ++allowed) {
    unsigned n = 0;
    for (unsigned r = 0; r < allowed; ++r) n += counts[allowed][r];
    const double expected = double(n) / allowed;
    ASSERT_GT(expected, 5.0) << allowed << " bases allowed";
    for (unsigned r = 0; r < allowed; ++r)
      chi2 += (counts[allowed][r] - expected) * (counts[allowed][r] - expected) / expected;
  }
  EXPECT_LT(chi2, 22.46);
}

}  // namespace
