#include "SvgImport.h"

namespace host::svg {

std::unique_ptr<Document> LoadSvg(const std::string& path, std::string& error) {
  error = path + ": SVG import is not built yet";
  return nullptr;
}

bool Select(Document&, const std::string&, std::string& error) {
  error = "SVG import is not built yet";
  return false;
}

bool SaveSvg(const Document&, const std::string& path, std::string& error) {
  error = path + ": SVG export is not built yet";
  return false;
}

}  // namespace host::svg
