// A sample's --readtruth rows as the combined table holds them. Each
// sample's run numbers its records from 0, so its keys move past the
// records of the samples before it, exactly as its truth rows do, and a
// last column names the sample.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "samples/combine_outputs.h"

namespace samples {

// The combined header: the sample's header line with "\tsample" added.
std::string CombinedReadTruthHeader(std::string_view sample_header);

// How many records of each file the sample's truth table at `path` holds:
// what the samples after it are moved by.
TruthOffsets TruthRecordCounts(const std::string &path);

// Calls `emit` with each row of the sample's --readtruth file at `path`
// (its header left out), its key ("output:<i>" or "accout:<i>") moved by
// `before`, and "\t<sample>" at the end; no line ends with '\n'.
void ForEachCombinedReadTruthRow(
    const std::string &path, const std::string &sample,
    const TruthOffsets &before,
    const std::function<void(std::string_view line)> &emit);

}  // namespace samples
