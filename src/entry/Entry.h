// The export's portable half: the dispatch table from function identifiers to tools, the per-tool
// guards, the module's fixed file path and the file version reader.
#pragma once

#include <cstdint>
#include <string>

namespace entry {

// Two-letter code of this module of the product; it picks the word "Starter".
extern const char* const ModuleCode;

struct FileVersionNumbers {
  int Major = -1, Minor = -1, Release = -1, Build = -1;
};

// "c:\Ralo\RaloROZU_Starter.dll": fixed, not the path the library was loaded from.
std::string ModuleFilePath();
// The four numbers joined by "."; all -1 when the file has no version resource.
std::string FileVersionText(const std::string& path, FileVersionNumbers& out);

// One-window-at-a-time guards of Align (39), Set size (41) and Replace (47); the window's close
// handler clears them.
struct ToolGuards {
  bool Align = false;
  bool SetSize = false;
  bool Replace = false;
};
ToolGuards& Guards();

using StartRoutine = void (*)();
// The start routine of an identifier, or null when the identifier starts nothing.
StartRoutine FindStartRoutine(int32_t functionId);

// Runs one call of the export: looks the identifier up and runs its tool. Nothing escapes: a
// caught failure is written to the crash log. Returns false when a failure was caught.
bool RunStarter(int32_t functionId) noexcept;

}  // namespace entry
