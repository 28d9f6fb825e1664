// Which documents a batch measures: files as named, folders searched for documents.
#pragma once

#include <string>
#include <vector>

namespace cli {

// True for a name a folder search picks up (.svg, .svgz, .pdf, .ai, .dxf; any case).
bool MeasurableName(const std::string& path);

// The files of the paths in the order given: a file named is taken whatever its name (a missing
// one gets its error row); a folder gives its documents, searched recursively, in sorted order.
std::vector<std::string> BatchFiles(const std::vector<std::string>& paths);

}  // namespace cli
