// The records a chimera detector read, as truth rows: the calls of a FASTA
// speak about every one of them (present or missing), and a table must
// call every one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "truth/truth_table.h"

namespace score {

// What the detector was run on: the --output file (the community), the
// --accout file (the accepted chimeras, for a reference detector) or the
// --derepout file (the dereplicated reads).
enum class DetectorInput { kOutput, kAccout, kDerep };

// "output", "accout", "derep": the values of --score_input.
const char *DetectorInputName(DetectorInput input);
bool ParseDetectorInput(std::string_view name, DetectorInput &input);
// "the records of the --output file", ...: for messages.
const char *DetectorInputText(DetectorInput input);

// A row that stands for its dereplicated record: its derep label is its own
// label (white space as '_'), in a --samples table followed by
// ";sample=<its sample>".
bool IsDerepRepresentative(const truth::TruthRow &row);

// What a detector read when nothing says otherwise: with reads the
// dereplicated records (accepted chimeras among them when --read_accepted
// read them); otherwise the --output file, or the --accout file
// when the simulation wrote no --output. Accepted chimeras never join the
// community, so a detector run on it did not see them.
DetectorInput DefaultDetectorInput(const std::vector<truth::TruthRow> &truth);

// The rows of `input`, ascending.
std::vector<size_t> InputRows(const std::vector<truth::TruthRow> &truth,
                              DetectorInput input);

// The rows of the default input.
std::vector<size_t> DetectorInputRows(const std::vector<truth::TruthRow> &truth);

// Dies, naming --score_input and the truth, when `input` has no row there
// (derep from a truth made without --depth, say).
void CheckDetectorInput(const std::vector<truth::TruthRow> &truth,
                        DetectorInput input, const std::string &truth_source);

}  // namespace score
