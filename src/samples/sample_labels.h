// Names that leave a sample. Inside its own run a sample numbers only the
// species it holds (sp0, sp1, ... in reference order) and its chimeras from
// ch0; in the files that combine every sample, a species is named by its
// reference number, the same in every sample, and a chimera carries its
// sample ("S2.ch7"), so that no two samples' chimeras share a name.
#pragma once

#include <string>
#include <vector>

namespace samples {

class SampleNames {
 public:
  // `reference_of_local[j]` is the reference number of the sample's sp<j>.
  SampleNames(std::string sample, std::vector<unsigned> reference_of_local);

  const std::string &Sample() const { return sample_; }

  // A label as the sample's run wrote it (species or chimera, in any of its
  // files, white space already replaced or not): the species numbers of its
  // first field, segment fields and top= field renumbered, and a chimera's
  // first field prefixed with "<sample>.". Other fields are kept byte for
  // byte. Dies on a label that is neither.
  std::string Label(const std::string &label) const;
  // "sp<j>" renumbered.
  std::string Species(const std::string &name) const;
  // Segment notation ("sp3:0-99/sp5:100-249") renumbered.
  std::string Segs(const std::string &segs) const;

 private:
  // The text from `at` on, with the species number starting there mapped.
  std::string RenumberAt(const std::string &text, size_t at) const;

  std::string sample_;
  std::vector<unsigned> reference_of_local_;
};

// The name the count table gives a record of a combined file: a species
// its first field ("sp3", the same in every sample, though its ab= is
// not); a chimera its whole label, since an accepted chimera's number is
// that of the next chimera to join and so not its own.
std::string CountName(const std::string &label);

}  // namespace samples
