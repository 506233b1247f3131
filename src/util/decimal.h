// Numbers read from files and the command line, strictly: the whole text is
// the number, written in decimal. The C conversions accept more than anyone
// writes on purpose (leading white space, "0x10" read as 16, "inf", a number
// followed by anything), so a typing error would pass as a value.
#pragma once

#include <cstdint>
#include <string_view>

// Decimal digits only (no sign, no white space), at most MaxValue.
bool ParseDecimalUnsigned(std::string_view Text, uint64_t MaxValue,
                          uint64_t &Value);
// The same within 32 bits.
bool ParseDecimalUnsigned(std::string_view Text, unsigned &Value);

// An optional sign, digits with an optional fraction ("12", "0.5", ".5",
// "5."), and an optional decimal exponent ("1e-3", "2.5E+04"); the value must
// be finite. Converted with correct rounding, as strtod converts it.
bool ParseDecimalDouble(std::string_view Text, double &Value);
