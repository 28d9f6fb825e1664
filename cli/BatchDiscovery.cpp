/*
 * Expands the paths of a batch into single files, filtering by extension only what a folder search
 * finds; duplicates are kept, so a file both named and found in its folder appears twice.
 */
#include "BatchDiscovery.h"

#include <algorithm>
#include <filesystem>

namespace cli {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtensions[] = {".svg", ".svgz", ".pdf", ".ai", ".dxf"};

}  // namespace

bool MeasurableName(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
  // above 127 can be.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::find(std::begin(kExtensions), std::end(kExtensions), ext) != std::end(kExtensions);
}

std::vector<std::string> BatchFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  for (const std::string& p : paths) {
    std::error_code ec;
    if (!fs::is_directory(p, ec)) {
      files.push_back(p);
      continue;
    }
    std::vector<std::string> found;
    // Folders without permission are passed over; another error ends the walk without throwing and
    // keeps what was found.
    for (auto it = fs::recursive_directory_iterator(p, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file(ec) && MeasurableName(it->path().string())) found.push_back(it->path().string());
    // Directory order is unspecified, so each folder's finds are sorted apart, leaving the order
    // of the given paths intact.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

}  // namespace cli
