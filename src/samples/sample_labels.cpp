/*
 * Renames a sample's labels into the naming of the combined files. Every species number passes
 * through RenumberAt, which maps the sample's local number j to reference_of_local_[j]. Species
 * checks the species prefix first, and Segs applies Species to each field. Label renumbers a
 * species label's first field; for a chimera, it prefixes the sample name and renumbers the
 * species and top fields after it.
 */
#include "samples/sample_labels.h"

#include <cstring>
#include <utility>

#include "label/label_fields.h"
#include "util/log.h"

namespace samples {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

SampleNames::SampleNames(std::string sample,
                         std::vector<unsigned> reference_of_local)
    : sample_(std::move(sample)),
      reference_of_local_(std::move(reference_of_local)) {}

std::string SampleNames::RenumberAt(const std::string &text, size_t at) const {
  size_t end = at;
  unsigned long long local = 0;
  // At most ten digits are read, so `local` cannot overflow. Example: with reference_of_local_ {4,
  // 9}, 'sp1:0-99' at offset 2 becomes 'sp9:0-99'.
  while (end < text.size() && IsDigit(text[end]) && end - at < 10)
    local = local * 10 + unsigned(text[end++] - '0');
  // A missing digit at `at`, or a number past the sample's species, dies rather than producing a
  // wrong name.
  if (end == at || local >= reference_of_local_.size())
    Die("Sample %s wrote a species name its run cannot have: %s",
        sample_.c_str(), text.c_str());
  return text.substr(0, at) + std::to_string(reference_of_local_[local]) +
         text.substr(end);
}

std::string SampleNames::Species(const std::string &name) const {
  if (!HasPrefixAt(name, 0, kSpeciesPrefix))
    Die("Sample %s wrote '%s' where a species belongs", sample_.c_str(),
        name.c_str());
  return RenumberAt(name, strlen(kSpeciesPrefix));
}

std::string SampleNames::Segs(const std::string &segs) const {
  std::vector<std::string> fields = CutLabelFields(segs);
  for (std::string &field : fields) field = Species(field);
  return JoinLabelFields(fields);
}

std::string SampleNames::Label(const std::string &label) const {
  std::vector<std::string> fields = CutLabelFields(label);
  // A species label changes only in its first field; its later fields stay as written.
  if (HasPrefixAt(label, 0, kSpeciesPrefix)) {
    fields[0] = Species(fields[0]);
    return JoinLabelFields(fields);
  }
  if (!HasPrefixAt(label, 0, kChimeraPrefix))
    Die("Sample %s wrote a label that is neither a species nor a chimera: %s",
        sample_.c_str(), label.c_str());
  // The sample prefix keeps chimera names unique across samples: 'ch7' in sample 'S2' becomes
  // 'S2.ch7'.
  fields[0] = sample_ + "." + fields[0];
  for (size_t i = 1; i < fields.size(); ++i) {
    std::string &field = fields[i];
    if (HasPrefixAt(field, 0, kSpeciesPrefix))
      field = Species(field);
    else if (HasPrefixAt(field, 0, kTopFieldPrefix) &&
             HasPrefixAt(field, 4, kSpeciesPrefix))
      field = RenumberAt(field, strlen(kTopFieldPrefix) + strlen(kSpeciesPrefix));
  }
  return JoinLabelFields(fields);
}

std::string CountName(const std::string &label) {
  // A species label is cut at its first '/'. With no '/', find returns npos and substr keeps the
  // whole label.
  if (!HasPrefixAt(label, 0, kSpeciesPrefix)) return label;
  return label.substr(0, label.find('/'));
}

}  // namespace samples
