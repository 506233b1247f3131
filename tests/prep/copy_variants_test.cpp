// --prepare --copies through the binary, on full-length amplicons of real
// 16S: every genome's copies drawn uniformly from A-B, every differing copy
// exactly its drawn substitutions from its species, the genome's copies
// read in the integer ratios its made fields state, the made fields
// carried to the map and the truth table; same seed, same files.
#include <gtest/gtest.h>

#include <cctype>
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
using testing_support::MakeTempDir;
using testing_support::ParseFasta;
using testing_support::ReadFile;
using testing_support::RunMivra;

// The label field starting with `key`, without it; "" when none.
std::string Field(const std::string &label, const std::string &key) {
  std::istringstream fields(label);
  for (std::string field; std::getline(fields, field, '/');)
    if (field.rfind(key, 0) == 0) return field.substr(key.size());
  return "";
}

std::vector<std::string> Split(const std::string &text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// A differing copy's made field, "variant:sp<s>:<d>:<k>of<c>".
struct CopyMade {
  unsigned species = 0, diffs = 0, held = 0, copies = 0;
};

CopyMade ParseCopyMade(const std::string &made) {
  const std::vector<std::string> parts = Split(made, ':');
  EXPECT_EQ(parts.size(), 4u) << made;
  EXPECT_EQ(parts.at(0), "variant");
  CopyMade m;
  m.species = unsigned(std::stoul(parts.at(1).substr(2)));
  m.diffs = unsigned(std::stoul(parts.at(2)));
  const size_t of = parts.at(3).find("of");
  m.held = unsigned(std::stoul(parts.at(3).substr(0, of)));
  m.copies = unsigned(std::stoul(parts.at(3).substr(of + 2)));
  return m;
}

unsigned Mismatches(const std::string &a, const std::string &b) {
  unsigned differ = 0;
  for (size_t k = 0; k < a.size(); ++k)
    differ += toupper((unsigned char)a[k]) != toupper((unsigned char)b[k]);
  return differ;
}

struct Prepared {
  std::string dir;
  std::vector<FastaRecord> species;
  std::string map;
};

// Full-length amplicons (27F/1492R) of the bundled real 16S.
Prepared PrepareFull(const std::vector<std::string> &more) {
  Prepared p;
  p.dir = MakeTempDir();
  std::vector<std::string> args = {"--prepare", DataPath("gold16s-first-half.fa"),
                                   "--primers", "full", "--output", p.dir + "/species.fa",
                                   "--mapout", p.dir + "/map.tsv", "--randseed", "7",
                                   "--quiet"};
  args.insert(args.end(), more.begin(), more.end());
  const auto run = RunMivra(args);
  EXPECT_EQ(run.status, 0) << run.err;
  p.species = ParseFasta(ReadFile(p.dir + "/species.fa"));
  p.map = ReadFile(p.dir + "/map.tsv");
  return p;
}

TEST(CopyVariants, GenomeCopiesUniformExactSubstitutionsIntegerRatios) {
  constexpr unsigned kGenomes = 60, kLo = 2, kHi = 6;
  const Prepared p = PrepareFull({"--sample", std::to_string(kGenomes), "--copies", "2-6",
                                  "--variant_diffs", "1-3", "--abmodel", "lognormal"});
  ASSERT_GT(p.species.size(), kGenomes);
  std::map<unsigned, unsigned> copies_of;     // genome -> its copies
  std::map<unsigned, unsigned> held_by_made;  // genome -> copies its made ones hold
  std::set<std::string> letters;
  for (const FastaRecord &r : p.species) {
    std::string upper = r.Seq;
    for (char &c : upper) c = char(toupper((unsigned char)c));
    EXPECT_TRUE(letters.insert(upper).second) << r.Label << " repeats letters";
  }
  std::map<unsigned, std::vector<size_t>> made_of;
  for (size_t i = kGenomes; i < p.species.size(); ++i) {
    const std::string &label = p.species[i].Label;
    SCOPED_TRACE(label);
    const CopyMade m = ParseCopyMade(Field(label, "made="));
    ASSERT_LT(m.species, kGenomes);
    EXPECT_GE(m.diffs, 1u);
    EXPECT_LE(m.diffs, 3u);
    const std::string &own = p.species[m.species].Seq;
    ASSERT_EQ(p.species[i].Seq.size(), own.size());
    EXPECT_EQ(Mismatches(p.species[i].Seq, own), m.diffs);
    if (copies_of.count(m.species)) {
      EXPECT_EQ(copies_of[m.species], m.copies);
    }
    copies_of[m.species] = m.copies;
    held_by_made[m.species] += m.held;
    made_of[m.species].push_back(i);
    EXPECT_EQ(Field(label, "name="), Field(p.species[m.species].Label, "name=") + "_c" +
                                         std::to_string(made_of[m.species].size()));
  }
  // With at least 2 copies every genome has a differing one, and its own
  // sequence keeps at least one copy.
  ASSERT_EQ(copies_of.size(), kGenomes);
  std::map<unsigned, unsigned> genomes_with;  // copies -> genomes
  for (const auto &[s, c] : copies_of) {
    SCOPED_TRACE("sp" + std::to_string(s));
    ASSERT_LT(held_by_made[s], c);
    EXPECT_LE(made_of[s].size(), c - 1);
    ++genomes_with[c];
    // Every sequence of a genome is read at the genome's abundance times
    // its copies.
    const double own_copies = c - held_by_made[s];
    const double per_copy = std::stod(Field(p.species[s].Label, "ab=")) / own_copies;
    for (size_t i : made_of[s]) {
      const CopyMade m = ParseCopyMade(Field(p.species[i].Label, "made="));
      EXPECT_NEAR(std::stod(Field(p.species[i].Label, "ab=")), m.held * per_copy,
                  m.held * per_copy * 1e-5);
    }
  }
  // 60 genomes uniform over 2..6: 12 expected each; chi-square with 4
  // degrees of freedom below 33.4 (probability 1e-6).
  const double expected = double(kGenomes) / (kHi - kLo + 1);
  double chi = 0;
  for (unsigned c = kLo; c <= kHi; ++c)
    chi += (genomes_with[c] - expected) * (genomes_with[c] - expected) / expected;
  EXPECT_EQ(genomes_with.size(), kHi - kLo + 1);
  EXPECT_LT(chi, 33.4);
}

// The map's made rows and the truth table's made_from say what each copy
// is; one copy per genome makes nothing and changes no abundance.
TEST(CopyVariants, MapTruthAndSeed) {
  const Prepared p = PrepareFull({"--sample", "6", "--copies", "3-4"});
  const Prepared again = PrepareFull({"--sample", "6", "--copies", "3-4"});
  EXPECT_EQ(ReadFile(p.dir + "/species.fa"), ReadFile(again.dir + "/species.fa"));
  EXPECT_EQ(p.map, again.map);
  const Prepared single = PrepareFull({"--sample", "6", "--copies", "1"});
  const Prepared plain = PrepareFull({"--sample", "6"});
  EXPECT_EQ(ReadFile(single.dir + "/species.fa"), ReadFile(plain.dir + "/species.fa"));
  ASSERT_GT(p.species.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(p.species[i].Seq, plain.species[i].Seq);

  for (size_t i = 6; i < p.species.size(); ++i) {
    const std::string made = Field(p.species[i].Label, "made=");
    EXPECT_NE(p.map.find("\tmade\t.\t.\t.\t.\t.\t" + made), std::string::npos) << made;
  }
  const auto run = RunMivra({"--input", p.dir + "/species.fa", "--output", p.dir + "/out.fa",
                             "--truthout", p.dir + "/truth.tsv", "--mivra_iters", "1",
                             "--mivra_nperiter", "5", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> rows = Split(ReadFile(p.dir + "/truth.tsv"), '\n');
  const std::vector<std::string> header = Split(rows.at(0), '\t');
  size_t made_from = 0;
  while (made_from < header.size() && header[made_from] != "made_from") ++made_from;
  ASSERT_LT(made_from, header.size()) << rows.at(0);
  for (size_t i = 0; i < p.species.size(); ++i) {
    const std::vector<std::string> cells = Split(rows.at(i + 1), '\t');
    const std::string made = Field(p.species[i].Label, "made=");
    EXPECT_EQ(cells.at(3), "species");
    EXPECT_EQ(cells.at(made_from), made.empty() ? "NA" : made);
  }
}

}  // namespace
