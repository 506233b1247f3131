/*
 * Cuts a label at every '/' and joins the fields back with '/': "a//b/" cuts into "a", "", "b", ""
 * and joins back to the same text.
 */
#include "label/label_fields.h"

#include <cstring>

std::vector<std::string> CutLabelFields(const std::string &Label) {
  std::vector<std::string> Fields(1);
  for (char c : Label) {
    if (c == '/')
      Fields.emplace_back();
    else
      Fields.back() += c;
  }
  return Fields;
}

std::string JoinLabelFields(const std::vector<std::string> &Fields) {
  std::string Label;
  for (size_t i = 0; i < Fields.size(); ++i) {
    if (i > 0) Label += '/';
    Label += Fields[i];
  }
  return Label;
}

// An At past the end gives false instead of letting compare throw; at exactly the end, only an
// empty Prefix matches.
bool HasPrefixAt(const std::string &Text, size_t At, const char *Prefix) {
  return At <= Text.size() && Text.compare(At, strlen(Prefix), Prefix) == 0;
}

size_t FindLabelField(const std::vector<std::string> &Fields,
                      const char *Prefix) {
  for (size_t i = 1; i < Fields.size(); ++i)
    if (HasPrefixAt(Fields[i], 0, Prefix)) return i;
  return Fields.size();
}
