#include "platform/ModuleFile.h"

#include "platform/Platform.h"

namespace platform {

const char* const ModuleCode = "AS";

namespace {

// The word that names each module of the product in its fixed file name.
const char* ModuleWord(const std::string& code) {
  if (code == "AS") return "Starter";
  return "";
}

}  // namespace

std::string ModuleFilePath() { return std::string("c:\\Ralo\\RaloROZU_") + ModuleWord(ModuleCode) + ".dll"; }

std::string FileVersionText(const std::string& path, FileVersionNumbers& out) {
  out = {};
  FileVersion v;
  if (HasCurrent() && Current().ReadFileVersion(path, v)) out = {v.Major, v.Minor, v.Release, v.Build};
  return std::to_string(out.Major) + "." + std::to_string(out.Minor) + "." + std::to_string(out.Release) +
         "." + std::to_string(out.Build);
}

}  // namespace platform
