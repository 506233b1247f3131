// The line --score prints above its table (and the HTML report shows): what
// was scored, from which file, and how the calls a file cannot make were
// counted.
#pragma once

#include <cstddef>
#include <string>

#include "score/calls.h"
#include "score/match.h"

namespace score {

struct ScoreHeadingFacts {
  std::string calls_path;
  std::string truth_path;
  const CallsFile *calls = nullptr;
  CallsShape shape = CallsShape::kFasta;
  FastaMeaning meaning = FastaMeaning::kKept;
  UnsureCount unsure = UnsureCount::kApart;
};

// What the calls were read from: "140 records of kept.fa (FASTA file,
// records kept)", "24 sequences in 3 samples of nochim.tsv (sequence table,
// sequences kept)", "93 lines of u.tsv (vsearch --uchimeout table)".
std::string CallsSourceClause(const CallsFile &calls, FastaMeaning meaning,
                              const std::string &path);
// How a table's '?' was counted: "unsure calls (?) counted apart", ...
std::string UnsureCallsClause(UnsureCount unsure);
// How the records a FASTA leaves out were counted, after the words that
// name them: " counted as chimeras (flagged or unsure)" for kept records.
const char *MissingCountedAs(FastaMeaning meaning);

// "Scored 168 records of the detector's input (the dereplicated records)
// from 140 records of kept.fa (FASTA file, records kept) against truth.tsv;
// records missing from kept.fa counted as chimeras (flagged or unsure)".
// Records with the same letters scored as one make it "sequences", with
// the records behind them; a partial table adds the records it left out.
std::string ScoreHeading(const ScoreHeadingFacts &facts,
                         const MatchResult &match);

}  // namespace score
