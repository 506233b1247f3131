#include "util/decimal.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from Pos on; returns how many.
size_t SkipDigits(std::string_view Text, size_t &Pos) {
  const size_t Start = Pos;
  while (Pos < Text.size() && IsDigit(Text[Pos])) ++Pos;
  return Pos - Start;
}

bool IsSign(char c) { return c == '+' || c == '-'; }

// The grammar alone: sign, mantissa with at least one digit, exponent.
bool IsDecimalText(std::string_view Text) {
  size_t Pos = 0;
  if (Pos < Text.size() && IsSign(Text[Pos])) ++Pos;
  size_t Digits = SkipDigits(Text, Pos);
  if (Pos < Text.size() && Text[Pos] == '.') {
    ++Pos;
    Digits += SkipDigits(Text, Pos);
  }
  if (Digits == 0) return false;
  if (Pos < Text.size() && (Text[Pos] == 'e' || Text[Pos] == 'E')) {
    ++Pos;
    if (Pos < Text.size() && IsSign(Text[Pos])) ++Pos;
    if (SkipDigits(Text, Pos) == 0) return false;
  }
  return Pos == Text.size();
}

}  // namespace

bool ParseDecimalUnsigned(std::string_view Text, uint64_t MaxValue,
                          uint64_t &Value) {
  if (Text.empty()) return false;
  uint64_t v = 0;
  for (char c : Text) {
    if (!IsDigit(c)) return false;
    const unsigned Digit = unsigned(c - '0');
    if (Digit > MaxValue || v > (MaxValue - Digit) / 10) return false;
    v = v * 10 + Digit;
  }
  Value = v;
  return true;
}

bool ParseDecimalUnsigned(std::string_view Text, unsigned &Value) {
  uint64_t v = 0;
  if (!ParseDecimalUnsigned(Text, UINT32_MAX, v)) return false;
  Value = unsigned(v);
  return true;
}

bool ParseDecimalDouble(std::string_view Text, double &Value) {
  if (!IsDecimalText(Text)) return false;
  // The grammar is checked; the conversion itself is the C library's, which
  // rounds correctly. This program never changes the C locale, so the
  // decimal point is '.'.
  const std::string Copy(Text);
  const double v = strtod(Copy.c_str(), nullptr);
  if (!std::isfinite(v)) return false;
  Value = v;
  return true;
}
