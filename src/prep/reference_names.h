// The names a prepared species takes from its reference's label.
#pragma once

#include <string>

// The label's first word: leading white space skipped, then everything up to
// the next white space (space, tab, CR, LF, VT, FF). Empty for a blank label.
std::string FirstLabelWord(const std::string &Label);

// The first word made fit for a "name=" field: '/' separates label fields,
// so each one becomes '_'; and a "size=" annotation of a clustered reference
// ("Otu2;size=970;") is left out, so that the only ";size=" a dereplicated
// record carries is the one the run drew ("Otu2").
std::string SpeciesNameFromLabel(const std::string &Label);

// Whether the label's first word carries a "size=" annotation.
bool HasSizeAnnotation(const std::string &Label);
