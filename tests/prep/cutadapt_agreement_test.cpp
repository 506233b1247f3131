// --prepare --primers against cutadapt, the primer tool users cut amplicons
// with: every bundled reference (every other one written the other way
// round) for each named pair, reference by reference, which amplify and the
// amplicon letters.
//
// cutadapt is run with the pair as one linked adapter, both primers
// required and matched whole (min_overlap = their length), substitutions
// only, --revcomp for the other strand, --action retain to keep the primer
// sites, and the pair's product window as -m/-M. Its -e N (an integer)
// allows N substitutions per primer, counted as mivra counts them (a primer
// N fits any letter; a reference ambiguity code fits only N), so the two
// count errors alike. Two rules differ by design:
//   3' rule           mivra allows no substitution in a primer's last 3
//                     bases; cutadapt allows them anywhere.
//   shortest product  where a reference holds several sites of a primer,
//                     mivra takes the shortest product (as a PCR would);
//                     cutadapt takes its best-scoring site.
// At 0 substitutions neither rule can apply, and every reference must agree.
// With substitutions, every reference where neither rule applies must
// agree, and every disagreement must be the named rule's doing: mivra's own
// choice without the 3' rule gives what cutadapt gives, or the reference
// holds several sites and mivra's product is the shorter one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "prep/amplicon.h"
#include "prep/primer_match.h"
#include "prep/primer_pairs.h"
#include "support/community_check.h"
#include "support/test_files.h"

namespace {

using namespace testing_support;

bool OnPath(const std::string &program) {
  const char *path = getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

int Shell(const std::string &dir, const std::string &command) {
  return system(("cd '" + dir + "' && " + command + " >/dev/null 2>&1").c_str());
}

std::string Upper(std::string s) {
  for (char &c : s) c = char(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
  return s;
}

// Amplicon letters (upper case) by reference label; absent when dropped.
using Amplicons = std::map<std::string, std::string>;

struct Setup {
  std::string dir = MakeTempDir();
  std::vector<FastaRecord> refs;  // as both tools read them
};

const Setup &Input() {
  static const Setup setup = [] {
    Setup s;
    const std::vector<FastaRecord> gold = ParseFasta(ReadFile(DataPath("gold16s-first-half.fa")));
    std::string text;
    for (size_t i = 0; i < gold.size(); ++i) {
      const std::string seq = i % 2 ? ReverseComplement(gold[i].Seq) : gold[i].Seq;
      s.refs.push_back({"r" + std::to_string(i), seq});
      text += ">r" + std::to_string(i) + "\n" + seq + "\n";
    }
    WriteFile(s.dir + "/in.fa", text);
    return s;
  }();
  return setup;
}

std::vector<std::string> Fields(const std::string &line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
  return fields;
}

Amplicons RunMivraPrimers(const PrimerPair &pair, unsigned maxdiffs) {
  const std::string &dir = Input().dir;
  const RunResult r = RunMivra({"--prepare", "in.fa", "--output", "m.fa", "--mapout", "m.tsv",
                                "--primers", pair.Name, "--primer_maxdiffs",
                                std::to_string(maxdiffs), "--quiet",
                                // cutadapt writes the letters as read
                                "--keep_iupac"},
                               dir);
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> species;  // "sp3" -> letters
  for (const FastaRecord &rec : ParseFasta(ReadFile(dir + "/m.fa")))
    species[rec.Label.substr(0, rec.Label.find('/'))] = Upper(rec.Seq);
  Amplicons out;
  std::istringstream map(ReadFile(dir + "/m.tsv"));
  std::string line;
  std::getline(map, line);  // header
  while (std::getline(map, line)) {
    const std::vector<std::string> f = Fields(line);
    if (f.at(4) == "amplified" || f.at(4) == "duplicate") out[f.at(1)] = species.at(f.at(0));
  }
  return out;
}

Amplicons RunCutadapt(const PrimerPair &pair, unsigned maxdiffs) {
  const std::string &dir = Input().dir;
  const std::string rc_reverse = ReverseComplement(pair.Reverse);
  const std::string adapter = pair.Forward + ";required;min_overlap=" +
                              std::to_string(pair.Forward.size()) + "..." + rc_reverse +
                              ";required;min_overlap=" + std::to_string(rc_reverse.size());
  const std::string command =
      "cutadapt -j 1 --quiet --no-indels --revcomp --action retain --discard-untrimmed -e " +
      std::to_string(maxdiffs) + " -m " + std::to_string(pair.DefaultMinLen) + " -M " +
      std::to_string(pair.DefaultMaxLen) + " -g '" + adapter + "' -o c.fa in.fa";
  EXPECT_EQ(Shell(dir, command), 0) << command;
  Amplicons out;
  // A record cut from the reverse complement is labelled "<label> rc".
  for (const FastaRecord &rec : ParseFasta(ReadFile(dir + "/c.fa")))
    out[rec.Label.substr(0, rec.Label.find(' '))] = Upper(rec.Seq);
  return out;
}

struct RulesAtPlay {
  bool three_prime = false;     // a site exists only without the 3' rule
  bool several_sites = false;   // a primer fits in more than one place
  std::string without_3prime;   // mivra's amplicon without the 3' rule ("" none)
};

RulesAtPlay Explain(const std::string &seq, const PrimerPair &pair, unsigned maxdiffs) {
  const PrimerScan with_rule = MakePrimerScan(pair, maxdiffs);
  const PrimerScan without_rule = MakePrimerScan(pair, maxdiffs, 0);
  PrimerSites a, b;
  FindSitesPlain(seq.data(), unsigned(seq.size()), with_rule, a);
  FindSitesPlain(seq.data(), unsigned(seq.size()), without_rule, b);
  RulesAtPlay rules;
  for (unsigned role = 0; role < kPatternCount; ++role) {
    rules.three_prime |= a.Of[role] != b.Of[role];
    rules.several_sites |= b.Of[role].size() > 1;
  }
  const bool given = !b.Of[kForward].empty() || !b.Of[kReverseRc].empty();
  const bool other = !b.Of[kReverse].empty() || !b.Of[kForwardRc].empty();
  rules.several_sites |= given && other;
  const AmpliconCall call =
      ChooseProduct(b, without_rule, {pair.DefaultMinLen, pair.DefaultMaxLen});
  if (call.Fate == AmpliconFate::kAmplified)
    rules.without_3prime = Upper(CutAmplicon(seq.data(), call.Chosen, without_rule, false));
  return rules;
}

std::string Get(const Amplicons &a, const std::string &label) {
  const auto it = a.find(label);
  return it == a.end() ? "" : it->second;
}

void Compare(const PrimerPair &pair, unsigned maxdiffs) {
  const Amplicons mivra = RunMivraPrimers(pair, maxdiffs);
  const Amplicons cutadapt = RunCutadapt(pair, maxdiffs);
  unsigned coinciding = 0, by_three_prime = 0, by_shortest = 0;
  const std::vector<FastaRecord> &refs = Input().refs;
  for (const FastaRecord &ref : refs) {
    const std::string m = Get(mivra, ref.Label), c = Get(cutadapt, ref.Label);
    const RulesAtPlay rules = Explain(ref.Seq, pair, maxdiffs);
    if (!rules.three_prime && !rules.several_sites) ++coinciding;
    if (m == c) continue;
    const std::string where = pair.Name + " at " + std::to_string(maxdiffs) + ", " +
                              ref.Label + ": mivra '" + m + "', cutadapt '" + c + "'";
    ASSERT_TRUE(maxdiffs > 0) << "no disagreement is possible without substitutions: "
                              << where;
    if (rules.three_prime && rules.without_3prime == c) {
      ++by_three_prime;
    } else if (rules.several_sites && !m.empty() && (c.empty() || m.size() < c.size())) {
      ++by_shortest;
    } else {
      ADD_FAILURE() << "a disagreement neither rule explains: " << where;
    }
  }
  std::cout << pair.Name << " at " << maxdiffs << " substitutions: " << mivra.size()
            << " amplified by mivra, " << cutadapt.size() << " by cutadapt; "
            << by_three_prime << " differ by the 3' rule, " << by_shortest
            << " by the shortest product; " << coinciding << " of " << refs.size()
            << " references where neither rule applies" << std::endl;
  // The comparison covers most references, not a few left over.
  EXPECT_GT(coinciding, refs.size() * 9 / 10);
}

class AgainstCutadapt : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    if (!OnPath("cutadapt"))
      GTEST_SKIP() << "cutadapt is not installed (scripts/install-deps.sh installs it)";
  }
};

TEST_P(AgainstCutadapt, SameReferencesAmplifyWithTheSameLetters) {
  for (const PrimerPair &pair : NamedPrimerPairs()) {
    Compare(pair, GetParam());
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Substitutions, AgainstCutadapt, ::testing::Values(0u, 2u),
                         [](const ::testing::TestParamInfo<unsigned> &info) {
                           return "MaxDiffs" + std::to_string(info.param);
                         });

}  // namespace
