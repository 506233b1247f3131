/*
 * Gives each denoised sequence a model kind for the model lines and the findable clause. It sums
 * the ";size=N" of every record of the denoised FASTA into the sequence that record was matched to
 * (through match.sequence_of_record). It then hands FindModels the sequences' letters and those
 * abundances, both in the order of match.sequences, and keeps only each model's kind, so the
 * result lines up index by index with match.sequences.
 */
#include "score/denoised_models.h"

#include <string_view>

#include "util/log.h"

namespace score {

namespace {

constexpr std::string_view kSizeField = "size=";

// The N of a "size=N" field of `label` (after ';' or at its start).
bool LabelSize(std::string_view label, double &size) {
  // A "size=" that follows anything but ';' or the label's start is skipped: "xsize=4;size=7"
  // gives 7. The digits must end the label or be followed by ';', so "size=12x" and a bare "size="
  // give false.
  size_t at = 0;
  while ((at = label.find(kSizeField, at)) != std::string_view::npos) {
    if (at == 0 || label[at - 1] == ';') break;
    ++at;
  }
  if (at == std::string_view::npos) return false;
  const std::string_view digits = label.substr(at + kSizeField.size());
  size_t end = 0;
  double value = 0;
  while (end < digits.size() && digits[end] >= '0' && digits[end] <= '9')
    value = value * 10 + double(digits[end++] - '0');
  if (end == 0 || (end < digits.size() && digits[end] != ';')) return false;
  size = value;
  return true;
}

}  // namespace

std::vector<ModelKind> DenoisedSequenceModels(const DenoisedMatch &match,
                                              const CallsFile &denoised,
                                              const ModelSettings &settings,
                                              const std::string &denoised_source) {
  if (!(denoised.shape == CallsShape::kFasta))
    Die("--model_fold with --score_denoised weighs the sequences by their "
        "reads: give the FASTA with ;size=N labels the detector read, not "
        "the %s %s",
        CallsShapeName(denoised.shape), denoised_source.c_str());
  std::vector<double> abundance(match.sequences.size(), 0.0);
  for (size_t record = 0; record < denoised.calls.size(); ++record) {
    double size = 0;
    if (!LabelSize(denoised.calls[record].label, size))
      Die("--model_fold with --score_denoised: record %u of %s ('%.200s') has "
          "no ;size=N, which gives the reads the detector weighs it by",
          denoised.calls[record].position, denoised_source.c_str(),
          denoised.calls[record].label.c_str());
    // Records with the same letters share one sequence, so their sizes add: two records of size 3
    // and 5 give that sequence 8.
    abundance[match.sequence_of_record[record]] += size;
  }
  std::vector<std::string_view> letters;
  letters.reserve(match.sequences.size());
  for (const DenoisedSequence &sequence : match.sequences)
    letters.push_back(sequence.letters);
  std::vector<ModelKind> kinds;
  for (const SequenceModel &model : FindModels(letters, abundance, settings))
    kinds.push_back(model.kind);
  return kinds;
}

}  // namespace score
