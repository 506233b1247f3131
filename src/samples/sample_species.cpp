/*
 * Builds a sample's species file from the reference and that sample's plan row. WriteSampleSpecies
 * keeps each reference sequence and its label fields, but takes the ab= text from the source
 * species. It numbers the records sp0, sp1, ... in the order written, and the returned reference
 * numbers are the reference_of_local mapping that SampleNames takes.
 */
#include "samples/sample_species.h"

#include <cstring>

#include "label/label_fields.h"
#include "samples/sample_plan.h"
#include "seq/seqdb.h"
#include "util/files.h"
#include "util/log.h"

static constexpr const char *kAssertModule = "sample_species";

namespace samples {


std::string AbundanceField(const std::string &label) {
  const std::vector<std::string> fields = CutLabelFields(label);
  const size_t at = FindLabelField(fields, kAbundanceFieldPrefix);
  // FindLabelField gives fields.size() when no field has the prefix, which yields the empty
  // result.
  return at == fields.size() ? "" : fields[at].substr(strlen(kAbundanceFieldPrefix));
}

std::string RelabelSpecies(const std::string &label, unsigned local,
                           const std::string &abundance) {
  std::vector<std::string> fields = CutLabelFields(label);
  const size_t at = FindLabelField(fields, kAbundanceFieldPrefix);
  // The label must already carry an ab= field, since only its text is replaced.
  asserta(at != fields.size());
  fields[0] = kSpeciesPrefix + std::to_string(local);
  fields[at] = kAbundanceFieldPrefix + abundance;
  return JoinLabelFields(fields);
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
