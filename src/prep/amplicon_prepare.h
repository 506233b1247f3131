// The --primers part of --prepare: the cut of every reference to its
// amplicon, and each reference's row in the map.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "prep/amplicon.h"
#include "prep/amplicon_summary.h"
#include "prep/prepared_files.h"
#include "prep/primer_pairs.h"
#include "seq/seqdb.h"

struct AmpliconSettings {
  bool Enabled = false;  // --primers given
  PrimerPair Pair;
  unsigned MaxDiffs = 0;
  bool TrimPrimers = false;
  ProductWindow Window;
};

constexpr unsigned kNoAmplicon = UINT_MAX;

struct AmplifiedReferences {
  SeqDB Amplicons;  // one record per amplified reference, in order, its label
  std::vector<unsigned> AmpliconOfRef;  // per reference, or kNoAmplicon
  std::vector<AmpliconCall> Calls;      // per reference
  AmpliconCounts Counts;
};

// Cuts every reference of Refs (read from RefsPath) and logs the counts and
// lengths. Fatal, with the pair named, when no reference amplifies.
void AmplifyReferences(const SeqDB &Refs, const std::string &RefsPath,
                       const AmpliconSettings &Settings,
                       AmplifiedReferences &Out);

// Each reference's final fate, once duplicates are found (FirstOfAmplicon:
// per amplicon, the first with its letters) and Species chosen (their
// RefIndex is an amplicon).
std::vector<AmpliconMapRow> MakeAmpliconMapRows(
    const AmplifiedReferences &Amplified,
    const std::vector<unsigned> &FirstOfAmplicon,
    const std::vector<PreparedSpecies> &Species);
