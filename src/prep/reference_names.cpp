#include "prep/reference_names.h"

#include <algorithm>
#include <cctype>

#include "label/labels.h"

namespace {

bool IsLabelSpace(char c) { return isspace((unsigned char)c) != 0; }

}  // namespace

std::string FirstLabelWord(const std::string &Label) {
  const auto Begin = std::find_if_not(Label.begin(), Label.end(), IsLabelSpace);
  const auto End = std::find_if(Begin, Label.end(), IsLabelSpace);
  return std::string(Begin, End);
}

std::string SpeciesNameFromLabel(const std::string &Label) {
  return NameFieldText(FirstLabelWord(Label));
}
