// Cutting and joining fields must give a label back byte for byte, empty
// fields included: the samples' renumbering rewrites labels through them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "label/label_fields.h"

namespace {

TEST(LabelFields, CutAndJoinGiveTheLabelBack) {
  const struct {
    const char *label;
    size_t fields;
  } cases[] = {
      {"", 1},          {"sp3", 1},        {"sp3/", 2},
      {"/sp3", 2},      {"ch1//sp0:0-9/", 4}, {"sp3/ab=2/name=A b", 3},
  };
  for (const auto &c : cases) {
    const std::vector<std::string> fields = CutLabelFields(c.label);
    EXPECT_EQ(fields.size(), c.fields) << c.label;
    EXPECT_EQ(JoinLabelFields(fields), c.label);
  }
}

TEST(LabelFields, FindSkipsTheFirstField) {
  const std::vector<std::string> fields =
      CutLabelFields("ab=1/name=ab=2/top=sp1:99%/ab=3");
  EXPECT_EQ(FindLabelField(fields, kAbundanceFieldPrefix), 3u);
  EXPECT_EQ(FindLabelField(fields, kTopFieldPrefix), 2u);
  EXPECT_EQ(FindLabelField(fields, "made="), fields.size());
  EXPECT_TRUE(HasPrefixAt("top=sp4", 4, kSpeciesPrefix));
  EXPECT_FALSE(HasPrefixAt("sp", 3, kSpeciesPrefix));
}

}  // namespace
