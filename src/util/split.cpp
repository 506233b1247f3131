#include <cctype>
#include <string>
#include <vector>

#include "util/options.h"

void Split(const std::string &text, std::vector<std::string> &fields,
           char sep) {
  fields.clear();
  const bool on_white_space = (sep == 0);
  std::string field;
  for (char c : text) {
    bool is_separator =
        on_white_space ? (isspace((unsigned char)c) != 0) : (c == sep);
    if (!is_separator) {
      field += c;
      continue;
    }
    // A character separator keeps empty fields ("a//b"); white space never
    // makes them.
    if (!on_white_space || !field.empty()) fields.push_back(field);
    field.clear();
  }
  if (!field.empty()) fields.push_back(field);
}
