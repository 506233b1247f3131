/*
 * Derives a species name from the first word of a reference label. WithoutSizeFields drops the
 * word's "size=" fields, and NameFieldText then finishes the name. HasSizeAnnotation runs the same
 * split only to report whether anything was dropped.
 */
#include "prep/reference_names.h"

#include <algorithm>
#include <cctype>

#include "label/labels.h"

namespace {

bool IsLabelSpace(char c) { return isspace((unsigned char)c) != 0; }

// The ';'-separated fields of a word without its "size=" ones (and without
// the empty ones the removal leaves at the end).
std::string WithoutSizeFields(const std::string &Word, bool &Removed) {
  Removed = false;
  std::string Kept;
  size_t Start = 0;
  bool First = true;
  // The loop runs while Start <= size, so a trailing ';' still yields a final empty field.
  while (Start <= Word.size()) {
    size_t End = Word.find(';', Start);
    if (End == std::string::npos) End = Word.size();
    const std::string Field = Word.substr(Start, End - Start);
    Start = End + 1;
    // The first field is kept even when it begins with "size=", so the word is never emptied. For
    // example, "Otu2;size=970;" drops "size=970" and builds "Otu2;", and the trim below leaves
    // "Otu2".
    if (Field.compare(0, 5, "size=") == 0 && !First) {
      Removed = true;
      continue;
    }
    if (!First) Kept += ';';
    Kept += Field;
    First = false;
  }
  if (Removed)
    while (!Kept.empty() && Kept.back() == ';') Kept.pop_back();
  return Kept;
}

}  // namespace

std::string FirstLabelWord(const std::string &Label) {
  const auto Begin = std::find_if_not(Label.begin(), Label.end(), IsLabelSpace);
  const auto End = std::find_if(Begin, Label.end(), IsLabelSpace);
  return std::string(Begin, End);
}

std::string SpeciesNameFromLabel(const std::string &Label) {
  bool Removed = false;
  return NameFieldText(WithoutSizeFields(FirstLabelWord(Label), Removed));
}

bool HasSizeAnnotation(const std::string &Label) {
  bool Removed = false;
  WithoutSizeFields(FirstLabelWord(Label), Removed);
  return Removed;
}
