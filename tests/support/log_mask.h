// The log of a run with what differs between two identical runs replaced by
// fixed text: the program path, clock times and dates, and memory.
#pragma once

#include <string>

namespace testing_support {

std::string MaskRunLog(const std::string &log);

}  // namespace testing_support
