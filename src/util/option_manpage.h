// The manual page mivra(1), made from the option table when the program is
// built, so that --help and the manual list the same options in the same
// groups and never drift apart.
#pragma once

#include <string>

// The troff source of mivra.1: NAME, SYNOPSIS, DESCRIPTION, OPTIONS (the
// --help groups, in --help's order, with the table's help texts and
// defaults), FILES, EXIT STATUS, EXAMPLES and SEE ALSO. It defines the option set
// afresh first, which puts every option back to its default.
std::string ManPageText();

// Text made safe for a troff text line: backslashes, hyphens (so that
// "--output" stays two plain minus signs when copied from the page) and a
// leading period or apostrophe, which troff would take for a request.
std::string TroffEscape(const std::string &text);
