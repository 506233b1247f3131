#include "samples/sample_species.h"

#include "samples/sample_plan.h"
#include "seq/seqdb.h"
#include "util/files.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "sample_species";

namespace samples {

namespace {

constexpr const char *kAbundanceField = "ab=";
constexpr size_t kAbundanceFieldLength = 3;

// Where field 1 .. starts and ends, for the first "ab=" field; npos when
// there is none.
void FindAbundance(const std::string &label, size_t &begin, size_t &end) {
  begin = std::string::npos;
  size_t start = label.find('/');
  while (start != std::string::npos) {
    const size_t next = label.find('/', start + 1);
    if (label.compare(start + 1, kAbundanceFieldLength, kAbundanceField) == 0) {
      begin = start + 1 + kAbundanceFieldLength;
      end = next == std::string::npos ? label.size() : next;
      return;
    }
    start = next;
  }
}

}  // namespace

std::string AbundanceField(const std::string &label) {
  size_t begin = 0, end = 0;
  FindAbundance(label, begin, end);
  return begin == std::string::npos ? "" : label.substr(begin, end - begin);
}

std::string RelabelSpecies(const std::string &label, unsigned local,
                           const std::string &abundance) {
  size_t begin = 0, end = 0;
  FindAbundance(label, begin, end);
  asserta(begin != std::string::npos);
  const size_t first_end = label.find('/');
  return "sp" + std::to_string(local) + label.substr(first_end, begin - first_end) +
         abundance + label.substr(end);
}

std::vector<unsigned> WriteSampleSpecies(const std::string &path,
                                         const SeqDB &reference,
                                         const std::vector<int> &sources) {
  asserta(sources.size() == reference.GetSeqCount());
  std::vector<unsigned> written;
  FILE *f = CreateStdioFile(path);
  for (unsigned i = 0; i < sources.size(); ++i) {
    if (sources[i] == kAbsent) continue;
    const std::string abundance =
        AbundanceField(reference.GetLabel(unsigned(sources[i])));
    const std::string label = RelabelSpecies(
        reference.GetLabel(i), unsigned(written.size()), abundance);
    SeqToFasta(f, label.c_str(), reference.GetSeq(i), reference.GetSeqLength(i));
    written.push_back(i);
  }
  CloseStdioFile(f);
  return written;
}

}  // namespace samples
