// An independent reader and checker of mivra's output files: every chimera
// is re-read and verified letter by letter against the species segments its
// label claims, with its N and top fields.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct FastaRecord {
  std::string Label;
  std::string Seq;
};

// A plain FASTA parser (LF line ends), independent of the program's reader.
std::vector<FastaRecord> ParseFasta(const std::string &text);

// What a checked file held.
struct CheckSummary {
  unsigned Species = 0;
  unsigned Chimeras = 0;
  std::vector<std::string> Errors;  // empty when everything holds
};

// Checks a --output file against the species it was grown from: the species
// first, relabelled "sp%u/ab=%.1f/name=...", then chimeras numbered in order,
// each equal to the concatenation of its segments, with N the segment count,
// top naming one of its species, and top identity below 100.
CheckSummary CheckCommunity(const std::vector<FastaRecord> &Species,
                            const std::string &OutputText);

// Checks an --accout file: one-line records, each a chimera equal to its
// segments, with N in [MinM, MaxM] and top identity in [DivLo, DivHi).
CheckSummary CheckAccepted(const std::vector<FastaRecord> &Species,
                           const std::string &AccText, unsigned MinM,
                           unsigned MaxM, double DivLo, double DivHi);

// Drops the lines of a log that hold times or memory figures, so that two
// runs can be compared byte for byte.
std::string LogWithoutTimes(const std::string &LogText);

}  // namespace testing_support
