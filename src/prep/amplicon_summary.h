// The counts of an amplicon run (how many references amplified, why the
// others were dropped, the amplicon lengths) and the texts that report them:
// the log lines, the fatal message when nothing amplifies, and the summary
// on standard error.
#pragma once

#include <string>
#include <vector>

#include "prep/amplicon.h"

struct AmpliconCounts {
  unsigned References = 0;
  unsigned ByFate[kAmpliconFateCount] = {};  // the cut's fate: amplified or why not
  unsigned OtherStrand = 0;                  // amplified from the other strand
  std::vector<unsigned> Lengths;             // amplicon letters, per amplified reference
  void Add(const AmpliconCall &Call, unsigned AmpliconLength);
  unsigned Amplified() const;
};

// "150 without a forward site, 40 too long": the dropped fates that occur,
// "none dropped" when there are none.
std::string DroppedText(const AmpliconCounts &Counts);

// "min 288, median 292, max 354" ("median" of an even count is the mean of
// the two middle lengths). Lengths must not be empty.
std::string LengthText(const std::vector<unsigned> &Lengths);

// What the summary adds after the cut: duplicates merged and species
// written.
struct AmpliconOutcome {
  unsigned Duplicates = 0;
  unsigned Species = 0;
  std::string OutputName;
};

// The block printed on standard error at the end of the run.
std::string FormatAmpliconSummary(const std::string &PairText, unsigned MaxDiffs,
                                  bool TrimPrimers, const AmpliconCounts &Counts,
                                  const AmpliconOutcome &Outcome);
