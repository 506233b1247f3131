/*
 * Builds and reads the ";size=" and ";sample=" parts of labels by plain search for their first
 * occurrence; white space here means only the six ASCII space characters.
 */
#include "label/label_key.h"

namespace {

constexpr std::string_view kSizeField = ";size=";
constexpr std::string_view kSampleField = ";sample=";

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

}  // namespace

std::string LabelKey(std::string_view Label) {
  std::string Key(Label);
  for (char &c : Key)
    if (IsWhiteSpace(c)) c = '_';
  return Key;
}

std::string WithSizeSuffix(std::string_view Label, uint64_t Size) {
  std::string Text(Label);
  Text += kSizeField;
  Text += std::to_string(Size);
  return Text;
}

size_t SizeSuffixStart(std::string_view Label) {
  return Label.find(kSizeField);
}

// End starts at the first ";size=" (npos when there is none) and moves back to any earlier white
// space: "r1 x;size=3" and "r1;size=3" both give "r1".
std::string CallLabelKey(std::string_view Label) {
  size_t End = Label.find(kSizeField);
  for (size_t i = 0; i < Label.size() && i < End; ++i)
    if (IsWhiteSpace(Label[i])) End = i;
  return std::string(Label.substr(0, End));
}

// The name runs to a ';', white space or the end, so "x;sample=s1;size=4" gives "s1".
std::string_view SampleOfLabel(std::string_view Label) {
  const size_t Field = Label.find(kSampleField);
  if (Field == std::string_view::npos) return {};
  const size_t Start = Field + kSampleField.size();
  size_t End = Start;
  while (End < Label.size() && Label[End] != ';' && !IsWhiteSpace(Label[End]))
    ++End;
  return Label.substr(Start, End - Start);
}
