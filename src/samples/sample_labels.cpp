#include "samples/sample_labels.h"

#include <utility>

#include "util/log.h"

namespace samples {

namespace {

constexpr const char *kSpecies = "sp";
constexpr const char *kChimera = "ch";
constexpr const char *kTopField = "top=";

bool StartsWith(const std::string &text, size_t at, const char *prefix) {
  return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Fields cut at every '/', empty ones included, so that joining them with
// '/' gives the text back exactly.
std::vector<std::string> AllFields(const std::string &text) {
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == '/')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

std::string Joined(const std::vector<std::string> &fields) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) text += (i == 0 ? "" : "/") + fields[i];
  return text;
}

}  // namespace

SampleNames::SampleNames(std::string sample,
                         std::vector<unsigned> reference_of_local)
    : sample_(std::move(sample)),
      reference_of_local_(std::move(reference_of_local)) {}

std::string SampleNames::RenumberAt(const std::string &text, size_t at) const {
  size_t end = at;
  unsigned long long local = 0;
  while (end < text.size() && IsDigit(text[end]) && end - at < 10)
    local = local * 10 + unsigned(text[end++] - '0');
  if (end == at || local >= reference_of_local_.size())
    Die("Sample %s wrote a species name its run cannot have: %s",
        sample_.c_str(), text.c_str());
  return text.substr(0, at) + std::to_string(reference_of_local_[local]) +
         text.substr(end);
}

std::string SampleNames::Species(const std::string &name) const {
  if (!StartsWith(name, 0, kSpecies))
    Die("Sample %s wrote '%s' where a species belongs", sample_.c_str(),
        name.c_str());
  return RenumberAt(name, 2);
}

std::string SampleNames::Segs(const std::string &segs) const {
  std::vector<std::string> fields = AllFields(segs);
  for (std::string &field : fields) field = Species(field);
  return Joined(fields);
}

std::string SampleNames::Label(const std::string &label) const {
  std::vector<std::string> fields = AllFields(label);
  if (StartsWith(label, 0, kSpecies)) {
    fields[0] = Species(fields[0]);
    return Joined(fields);
  }
  if (!StartsWith(label, 0, kChimera))
    Die("Sample %s wrote a label that is neither a species nor a chimera: %s",
        sample_.c_str(), label.c_str());
  fields[0] = sample_ + "." + fields[0];
  for (size_t i = 1; i < fields.size(); ++i) {
    std::string &field = fields[i];
    if (StartsWith(field, 0, kSpecies))
      field = Species(field);
    else if (StartsWith(field, 0, kTopField) &&
             StartsWith(field, 4, kSpecies))
      field = RenumberAt(field, 6);
  }
  return Joined(fields);
}

std::string CountName(const std::string &label) {
  if (!StartsWith(label, 0, kSpecies)) return label;
  return label.substr(0, label.find('/'));
}

}  // namespace samples
