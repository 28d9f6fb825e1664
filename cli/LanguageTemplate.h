// ralo language-template [--hints] and ralo language-check FILE [--hints]: a translator's start and check.
#pragma once

#include <iosfwd>
#include <string>

namespace cli {

// Prints the language file's template (or the hint file's); returns the exit code.
int PrintLanguageTemplate(bool hints, std::ostream& out, std::ostream& err);
// Lists the findings of the file, one a line; 0 when there are none, 1 when there are, 2 when the
// file cannot be read.
int CheckLanguageFile(const std::string& file, bool hints, std::ostream& out, std::ostream& err);

}  // namespace cli
