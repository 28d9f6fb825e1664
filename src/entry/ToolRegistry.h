// The one table of the tools: function identifier, the CLI's name, start routine and guard. The
// export's dispatch, the CLI's tool names and help, and the tests that walk every tool read it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace entry {

using StartRoutine = void (*)();

struct ToolEntry {
  int32_t FunctionId;
  // The CLI's name of the tool; null for the further identifiers of one tool (51 to 53 open the
  // about window that 50 names).
  const char* CliName;
  StartRoutine Start;
  // The one-window-at-a-time flag of a tool whose window clears it when it closes; null when the
  // tool opens a window on every call.
  bool* Guard;
};

// Every identifier the export knows, in ascending order.
std::span<const ToolEntry> Tools();
const ToolEntry* FindTool(int32_t functionId);
// By CLI name (exact, lower case), or null.
const ToolEntry* FindTool(std::string_view cliName);

// Runs one call of the export: looks the identifier up and runs its tool. Nothing escapes: a
// caught failure is written to the crash log. Returns false when a failure was caught.
bool RunStarter(int32_t functionId) noexcept;

}  // namespace entry
