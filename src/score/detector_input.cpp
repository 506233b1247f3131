/*
 * Maps each detector input to and from its --score_input name and its message text, and selects
 * the truth rows that input covers. InputRows keeps a row by its file column, or for derep by
 * IsDerepRepresentative. DefaultDetectorInput picks derep when any row has reads, else output when
 * some row comes from the output file or the truth is empty, else accout. CheckDetectorInput calls
 * InputRows and dies with a cause specific to the input when it finds no row.
 */
#include "score/detector_input.h"

#include "label/label_key.h"
#include "util/log.h"

namespace score {

namespace {

constexpr const char *kSampleField = ";sample=";

bool HasReads(const std::vector<truth::TruthRow> &truth) {
  for (const truth::TruthRow &row : truth)
    if (row.reads) return true;
  return false;
}

bool HasFile(const std::vector<truth::TruthRow> &truth, const char *file) {
  for (const truth::TruthRow &row : truth)
    if (row.file == file) return true;
  return false;
}

}  // namespace

// kOutput breaks to the return after the switch, so every value, including one outside the listed
// cases, gets a name.
const char *DetectorInputName(DetectorInput input) {
  switch (input) {
    case DetectorInput::kAccout:
      return "accout";
    case DetectorInput::kDerep:
      return "derep";
    case DetectorInput::kOutput:
      break;
  }
  return "output";
}

// Each candidate is tested through DetectorInputName, so only the exact strings it returns parse,
// with case counting ("Derep" fails); on failure `input` is left as it was.
bool ParseDetectorInput(std::string_view name, DetectorInput &input) {
  for (DetectorInput each :
       {DetectorInput::kOutput, DetectorInput::kAccout, DetectorInput::kDerep})
    if (name == DetectorInputName(each)) {
      input = each;
      return true;
    }
  return false;
}

const char *DetectorInputText(DetectorInput input) {
  switch (input) {
    case DetectorInput::kAccout:
      return "the records of the --accout file";
    case DetectorInput::kDerep:
      return "the dereplicated records";
    case DetectorInput::kOutput:
      break;
  }
  return "the records of the --output file";
}

// Three forms are accepted, in order: the raw label, its LabelKey, and in a --samples table the
// key plus the sample field. For example, key "r1" in sample "s2" matches the derep label
// "r1;sample=s2". A row without a derep label never counts.
bool IsDerepRepresentative(const truth::TruthRow &row) {
  if (!row.derep) return false;
  if (*row.derep == row.label) return true;
  const std::string key = LabelKey(row.label);
  if (*row.derep == key) return true;
  // In a --samples table a dereplicated label also carries ";sample=<name>",
  // as the combined --derepout writes it.
  return !row.sample.empty() && *row.derep == key + kSampleField + row.sample;
}

DetectorInput DefaultDetectorInput(const std::vector<truth::TruthRow> &truth) {
  if (HasReads(truth)) return DetectorInput::kDerep;
  // An empty truth falls to kOutput here, and its InputRows is then empty.
  if (HasFile(truth, "output") || truth.empty()) return DetectorInput::kOutput;
  return DetectorInput::kAccout;
}

std::vector<size_t> InputRows(const std::vector<truth::TruthRow> &truth,
                              DetectorInput input) {
  std::vector<size_t> rows;
  for (size_t row = 0; row < truth.size(); ++row) {
    // For kOutput and kAccout the file column must equal the input's name exactly.
    const bool in = input == DetectorInput::kDerep
                        ? IsDerepRepresentative(truth[row])
                        : truth[row].file == DetectorInputName(input);
    if (in) rows.push_back(row);
  }
  return rows;
}

std::vector<size_t> DetectorInputRows(const std::vector<truth::TruthRow> &truth) {
  return InputRows(truth, DefaultDetectorInput(truth));
}

void CheckDetectorInput(const std::vector<truth::TruthRow> &truth,
                        DetectorInput input, const std::string &truth_source) {
  if (!InputRows(truth, input).empty()) return;
  switch (input) {
    case DetectorInput::kDerep:
      Die("--score_input derep: %s has no dereplicated records (the "
          "simulation was run without --depth, or no record was read)",
          truth_source.c_str());
    case DetectorInput::kAccout:
      Die("--score_input accout: %s has no --accout records (the simulation "
          "was run without --accout, or accepted none)",
          truth_source.c_str());
    case DetectorInput::kOutput:
      Die("--score_input output: %s has no --output records (the simulation "
          "was run without --output, or stopped at --mivra_acc)",
          truth_source.c_str());
  }
}

}  // namespace score
