// The names a prepared species takes from its reference's label.
#pragma once

#include <string>

// The label's first word: leading white space skipped, then everything up to
// the next white space (space, tab, CR, LF, VT, FF). Empty for a blank label.
std::string FirstLabelWord(const std::string &Label);

// The first word made fit for a "name=" field: '/' separates label fields,
// so each one becomes '_'.
std::string SpeciesNameFromLabel(const std::string &Label);
