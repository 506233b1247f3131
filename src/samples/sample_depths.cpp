/*
 * Parses the --sample_depths table into one read count per sample, in the order of `names`. Each
 * line's sample is found by linear search. 0 doubles as the "not yet listed" mark, which works
 * because ParseDepth accepts only 1 and up. A final pass dies on any sample never listed.
 */
#include "samples/sample_depths.h"

#include <string_view>

#include "io/line_reader.h"
#include "util/log.h"

namespace samples {

namespace {

constexpr uint64_t kMaxDepth = 4294967295ull;
constexpr size_t kMaxDigits = 10;
constexpr unsigned kNotListed = 0;  // a listed sample has at least 1 read

bool ParseDepth(std::string_view text, unsigned &depth) {
  // At most ten digits keeps the uint64_t value below 10^10, so it cannot overflow before the
  // range test.
  if (text.empty() || text.size() > kMaxDigits) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + uint64_t(c - '0');
  }
  // Example: '4294967296' has ten digits but exceeds kMaxDepth and fails. '0' fails too, so zero
  // stays free as the unlisted mark.
  if (value == 0 || value > kMaxDepth) return false;
  depth = unsigned(value);
  return true;
}

}  // namespace

std::vector<unsigned> ReadSampleDepths(const std::string &path,
                                       const std::vector<std::string> &names) {
  std::vector<unsigned> depths(names.size(), kNotListed);
  io::LineReader lines = io::LineReader::OfFile(path);
  std::string_view line;
  std::vector<std::string_view> fields;
  while (lines.Next(line)) {
    if (line.empty() || line[0] == '#') continue;
    const unsigned number = lines.LineNumber();
    io::SplitTabs(line, fields);
    if (fields.size() != 2)
      Die("%s, line %u: expected a sample name, a tab and its reads",
          path.c_str(), number);
    size_t sample = 0;
    while (sample < names.size() && names[sample] != fields[0]) ++sample;
    if (sample == names.size())
      Die("%s, line %u: '%.60s' is not one of the samples", path.c_str(),
          number, std::string(fields[0]).c_str());
    if (depths[sample] != kNotListed)
      Die("%s, line %u: sample %s is listed twice", path.c_str(), number,
          names[sample].c_str());
    if (!ParseDepth(fields[1], depths[sample]))
      Die("%s, line %u: '%.60s' is not a whole number of reads from 1 to %llu",
          path.c_str(), number, std::string(fields[1]).c_str(),
          (unsigned long long)kMaxDepth);
  }
  for (size_t sample = 0; sample < names.size(); ++sample)
    if (depths[sample] == kNotListed)
      Die("%s does not list sample %s", path.c_str(), names[sample].c_str());
  return depths;
}

}  // namespace samples
