// The module's fixed file path and the version reader: what the about window shows of this
// module, read through the platform's version resources.
#pragma once

#include <string>

namespace platform {

// Two-letter code of this module of the product; it picks the word "Starter".
extern const char* const ModuleCode;

struct FileVersionNumbers {
  int Major = -1, Minor = -1, Release = -1, Build = -1;
};

// "c:\Ralo\RaloROZU_Starter.dll": fixed, not the path the library was loaded from.
std::string ModuleFilePath();
// The four numbers joined by "."; all -1 when the file has no version resource.
std::string FileVersionText(const std::string& path, FileVersionNumbers& out);

}  // namespace platform
