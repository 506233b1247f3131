// Shared message formatting for the diagnostics of this module (not used
// outside src/util).
#pragma once

#include <cstdarg>
#include <string>

// Longest text any formatted message may have; longer text is cut there.
constexpr int kMaxMessageChars = 63999;

// Formats into the calling thread's 64,000-byte buffer and returns a copy.
std::string FormatMessageV(const char *fmt, va_list args);

// The local date and time in the C asctime form, newline included.
std::string LocalDateLine();
