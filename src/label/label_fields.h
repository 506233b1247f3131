// A label's "/"-separated fields kept byte for byte, for code that rewrites
// some fields of a label and must give every other one back exactly as it
// was written (the samples' renumbering, a sample's species file). The
// walker in labels.h reads fields; this cuts and joins them losslessly.
#pragma once

#include <string>
#include <vector>

// Field prefixes of the label grammar, as labels are written.
constexpr const char *kSpeciesPrefix = "sp";
constexpr const char *kChimeraPrefix = "ch";
constexpr const char *kAbundanceFieldPrefix = "ab=";
constexpr const char *kTopFieldPrefix = "top=";

// Every field, empty ones included (also after a final "/"), so that
// JoinLabelFields gives the text back exactly.
std::vector<std::string> CutLabelFields(const std::string &Label);
std::string JoinLabelFields(const std::vector<std::string> &Fields);

// Whether Text has Prefix at position At.
bool HasPrefixAt(const std::string &Text, size_t At, const char *Prefix);

// The index of the first field after field 0 that starts with Prefix;
// Fields.size() when there is none.
size_t FindLabelField(const std::vector<std::string> &Fields,
                      const char *Prefix);
