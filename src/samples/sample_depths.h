// --sample_depths: the reads each sample gets, one line per sample.
#pragma once

#include <string>
#include <vector>

namespace samples {

// Reads a TSV of "<sample name>\t<reads>" lines (blank lines and lines
// starting with '#' skipped) and returns the reads of each of `names`, in
// their order. Dies naming the file and line on a malformed line, an
// unknown or repeated sample, reads that are not a whole number from 1 to
// 4294967295, and a sample of `names` that is not listed.
std::vector<unsigned> ReadSampleDepths(const std::string &path,
                                       const std::vector<std::string> &names);

}  // namespace samples
