// Measured abundance profiles (--abfile): one line per reference, the first
// word of its label, a tab, and its abundance.
#pragma once

#include <string>
#include <unordered_map>

// First label word -> abundance (finite, above 0).
using AbundanceTable = std::unordered_map<std::string, double>;

// Parses a profile's text. Lines end in LF or CR LF; blank lines and lines
// starting with '#' are skipped; spaces around either column are ignored.
// A line without exactly two tab-separated columns, a word with white space
// inside, an abundance that is not a decimal number above 0 (0x10 and inf
// are not), or a word listed twice is a fatal error naming SourceName and
// the line number.
AbundanceTable ParseAbundanceTable(const std::string &Text,
                                   const std::string &SourceName);

// Reads and parses the file FileName: plain or gzip, a file or a pipe.
AbundanceTable ReadAbundanceTable(const std::string &FileName);
