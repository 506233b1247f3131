/*
 * Upper-cases ASCII letters byte by byte; every other byte, non-ASCII ones included, passes
 * through unchanged.
 */
#include "io/letters.h"

namespace io {

namespace {

char UpperLetter(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

}  // namespace

std::string UpperCase(std::string_view letters) {
  std::string upper(letters);
  for (char &c : upper) c = UpperLetter(c);
  return upper;
}

// The key is the upper-cased text itself, so equal keys mean equal UpperCase output.
void SameLettersKey(std::string_view letters, std::string &key) {
  key.assign(letters);
  for (char &c : key) c = UpperLetter(c);
}

std::string SameLettersKey(std::string_view letters) {
  std::string key;
  SameLettersKey(letters, key);
  return key;
}

}  // namespace io
