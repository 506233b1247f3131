// The model search: hand cases for each way a sequence is or is not
// rebuilt from more abundant ones, and the indexed search against the
// plain one on random families and real 16S.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <string_view>
#include <vector>

#include "support/community_check.h"
#include "score/model_search.h"
#include "support/test_files.h"
#include "util/random.h"

namespace {

using score::FindModelsIndexed;
using testing_support::DataPath;
using testing_support::FastaRecord;
using testing_support::ParseFasta;
using testing_support::ReadFile;
using score::FindModelsPlain;
using score::ModelKind;
using score::ModelSettings;
using score::SequenceModel;

std::string Substituted(std::string letters, std::vector<size_t> positions) {
  for (size_t p : positions) letters[p] = letters[p] == 'A' ? 'C' : 'A';
  return letters;
}

// Two parents five differences apart on each half.
const std::string kLeft = "ACGTTGCAAGCTTCGAGGATCCATGGTACCGAATTCCTGCAGTCGAC";
const std::string kRight = Substituted(kLeft, {3, 8, 13, 17, 30, 34, 38, 42, 45});
const std::string kChimera = kLeft.substr(0, 24) + kRight.substr(24);

std::vector<SequenceModel> BothSearches(const std::vector<std::string> &letters,
                                        const std::vector<double> &abundance,
                                        const ModelSettings &settings) {
  const std::vector<std::string_view> views(letters.begin(), letters.end());
  const std::vector<SequenceModel> plain =
      FindModelsPlain(views, abundance, settings);
  EXPECT_EQ(plain, FindModelsIndexed(views, abundance, settings));
  return plain;
}

TEST(ModelSearch, EachWayASequenceIsOrIsNotRebuilt) {
  struct Case {
    const char *name;
    std::string query;
    double left_abundance, right_abundance;
    unsigned min_distance;
    ModelKind kind;
  };
  const std::string one_off_left = Substituted(kChimera, {5});
  const std::string one_off_right = Substituted(kChimera, {40});
  const std::vector<Case> cases = {
      {"exact join", kChimera, 10, 10, 4, ModelKind::kExact},
      // More abundant means more than fold x: twice as abundant is not.
      {"parent at the fold", kChimera, 10, 2, 4, ModelKind::kNone},
      {"one parent only", kChimera, 10, 1, 4, ModelKind::kNone},
      {"substitution on the left", one_off_left, 10, 10, 4, ModelKind::kOneOff},
      {"substitution on the right", one_off_right, 10, 10, 4, ModelKind::kOneOff},
      // The right parent is 5 away from it: too near at 6.
      {"one-off parent too near", one_off_right, 10, 10, 6, ModelKind::kNone},
      // Both parents of a one-off model must be far: the right one is 5 away.
      {"exact parent too near for a one-off", one_off_left, 10, 10, 6,
       ModelKind::kNone},
      {"deletion", kChimera.substr(0, 6) + kChimera.substr(7), 10, 10, 4,
       ModelKind::kOneOff},
      {"insertion", kChimera.substr(0, 6) + "G" + kChimera.substr(6), 10, 10, 4,
       ModelKind::kOneOff},
      {"two differences", Substituted(kChimera, {5, 44}), 10, 10, 4,
       ModelKind::kNone},
  };
  for (const Case &c : cases) {
    ModelSettings settings;
    settings.min_one_off_distance = c.min_distance;
    const std::vector<SequenceModel> models = BothSearches(
        {c.query, kLeft, kRight}, {1, c.left_abundance, c.right_abundance},
        settings);
    EXPECT_EQ(models[0].kind, c.kind) << c.name;
    if (c.kind == ModelKind::kNone) continue;
    EXPECT_EQ(models[0].left_parent, 1u) << c.name;
    EXPECT_EQ(models[0].right_parent, 2u) << c.name;
    EXPECT_LE(models[0].join_low, models[0].join_high) << c.name;
    // The parents themselves have no more abundant sequences.
    EXPECT_EQ(models[1].kind, ModelKind::kNone) << c.name;
  }
  // The exact join can switch anywhere between the parents' last shared
  // letters: after kLeft's 24 letters up to the first right-hand difference.
  const SequenceModel exact =
      BothSearches({kChimera, kLeft, kRight}, {1, 10, 10}, {})[0];
  EXPECT_EQ(exact.join_low, 18u);
  EXPECT_EQ(exact.join_high, 30u);
}

// Families: a few bases, joins of them and joins with one edit, over two
// or four letters (two makes long shared prefixes and many ties), with
// abundances from a short list so that the fold boundary is hit.
std::vector<std::string> RandomFamily(MwcState &g, unsigned letters) {
  const char kAlphabet[] = "ACGT";
  std::vector<std::string> bases(3 + MwcNext(g) % 4);
  const unsigned length = 20 + MwcNext(g) % 40;
  for (std::string &base : bases)
    for (unsigned i = 0; i < length; ++i) base += kAlphabet[MwcNext(g) % letters];
  std::vector<std::string> all = bases;
  for (unsigned made = 0; made < 30; ++made) {
    const std::string &a = all[MwcNext(g) % all.size()];
    const std::string &b = all[MwcNext(g) % all.size()];
    std::string joined = a.substr(0, MwcNext(g) % (a.size() + 1));
    joined += b.substr(std::min<size_t>(b.size(), joined.size()));
    if (MwcNext(g) % 2 && !joined.empty()) {
      const size_t at = MwcNext(g) % joined.size();
      switch (MwcNext(g) % 3) {
        case 0: joined[at] = kAlphabet[MwcNext(g) % letters]; break;
        case 1: joined.erase(at, 1); break;
        default: joined.insert(at, 1, kAlphabet[MwcNext(g) % letters]);
      }
    }
    all.push_back(joined);
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

TEST(ModelSearch, IndexedAgreesWithPlainOnRandomFamilies) {
  MwcState g = MwcSeeded(35);
  size_t found[3] = {0, 0, 0};
  for (unsigned trial = 0; trial < 400; ++trial) {
    std::vector<std::string> family = RandomFamily(g, trial % 2 ? 4 : 2);
    // Shuffled, so that input order and sorted order differ.
    for (size_t i = family.size(); i > 1; --i)
      std::swap(family[i - 1], family[MwcNext(g) % i]);
    const double kLevels[] = {1, 2, 3, 4, 8, 100};
    std::vector<double> abundance;
    for (size_t i = 0; i < family.size(); ++i)
      abundance.push_back(kLevels[MwcNext(g) % 6]);
    ModelSettings settings;
    settings.fold = trial % 3 == 0 ? 1 : 2;
    settings.min_one_off_distance = trial % 5;
    const std::vector<std::string_view> views(family.begin(), family.end());
    const std::vector<SequenceModel> plain =
        FindModelsPlain(views, abundance, settings);
    const std::vector<SequenceModel> indexed =
        FindModelsIndexed(views, abundance, settings);
    ASSERT_EQ(plain.size(), indexed.size());
    for (size_t i = 0; i < plain.size(); ++i) {
      ASSERT_EQ(plain[i], indexed[i]) << "trial " << trial << " sequence " << i
                                      << " " << family[i];
      ++found[size_t(plain[i].kind)];
    }
  }
  // Each kind must be exercised for the agreement to mean anything.
  for (size_t kind = 0; kind < 3; ++kind) EXPECT_GT(found[kind], 100u) << kind;
}

TEST(ModelSearch, IndexedAgreesWithPlainOnReal16S) {
  for (const char *file : {"v4-200.fa", "species-100.fa"}) {
    const std::vector<FastaRecord> records = ParseFasta(ReadFile(DataPath(file)));
    std::vector<std::string> letters;
    for (const FastaRecord &record : records) letters.push_back(record.Seq);
    // Real joins of the records, which the first records then model.
    MwcState g = MwcSeeded(7);
    for (unsigned made = 0; made < 100; ++made) {
      const std::string &a = letters[MwcNext(g) % 20];
      const std::string &b = letters[MwcNext(g) % 20];
      const size_t at = 10 + MwcNext(g) % (std::min(a.size(), b.size()) - 20);
      std::string joined = a.substr(0, at) + b.substr(at);
      if (made % 3 == 1) joined[MwcNext(g) % joined.size()] = 'N';
      letters.push_back(joined);
    }
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    std::vector<double> abundance;
    for (size_t i = 0; i < letters.size(); ++i)
      abundance.push_back(1 + MwcNext(g) % 1000);
    const std::vector<SequenceModel> models = BothSearches(letters, abundance, {});
    size_t modelled = 0;
    for (const SequenceModel &model : models)
      modelled += model.kind != ModelKind::kNone;
    EXPECT_GT(modelled, 20u) << file;
  }
}

}  // namespace
