// Sequence letters compared and written the one way every module does:
// upper case, ASCII only, whatever the locale. Dereplication, the truth
// table, the matcher of a detector's calls and the distinct references of
// --prepare must agree on when two sequences are the same, or a record would
// be one sequence to one of them and two to another.
#pragma once

#include <string>
#include <string_view>

namespace io {

// The letters in upper case (the truth table and the dereplicated reads
// write them so).
std::string UpperCase(std::string_view letters);

// What decides that two sequences have the same letters: equal keys.
// Case is ignored. Into a buffer the caller reuses.
void SameLettersKey(std::string_view letters, std::string &key);
std::string SameLettersKey(std::string_view letters);

}  // namespace io
