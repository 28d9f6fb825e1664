// The one table of the tools: one row per function identifier with the CLI's name, the start
// routine, the guard, the windows the tool shows, its module state's reset and the automation
// objects it keeps between calls. The export's dispatch, the unload, the CLI's tool names and
// help, the language template and the tests that walk every tool read it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/Automation.h"

namespace vcl {
class Form;
}

namespace entry {

using StartRoutine = void (*)();

// A translated window: its class name and a factory that makes it with no owner.
struct WindowEntry {
  const char* ClassName;
  std::unique_ptr<vcl::Form> (*Make)();
};

struct ToolEntry {
  int32_t FunctionId;
  // The CLI's name of the tool; null for the further identifiers of one tool (51 to 53 open the
  // about window that 50 names).
  const char* CliName;
  StartRoutine Start;
  // The one-window-at-a-time flag of a tool whose window clears it when it closes; null when the
  // tool opens a window on every call.
  bool* Guard = nullptr;
  // The windows the tool shows that the language file translates, in the template's order; a
  // further identifier of a tool lists none.
  std::span<const WindowEntry> Windows = {};
  // Puts the tool's module state (flags that live between calls) back as it is at load; null
  // when the tool keeps none beyond its guard.
  void (*ResetState)() = nullptr;
  // The automation objects the tool keeps between calls (empty while it holds none).
  std::span<base::Variant* const> KeptObjects = {};
};

// Every identifier the export knows, in ascending order.
std::span<const ToolEntry> Tools();
const ToolEntry* FindTool(int32_t functionId);
// By CLI name (exact, lower case), or null.
const ToolEntry* FindTool(std::string_view cliName);

// Runs one call of the export: looks the identifier up and runs its tool. Nothing escapes: a
// caught failure is written to the crash log. Returns false when a failure was caught.
bool RunStarter(int32_t functionId) noexcept;

// Every tool as at load: guards cleared, module state reset, kept automation objects released
// (which calls into the editor they belong to). For a new session in one process.
void ResetTools();

// At unload, under the loader lock: the kept automation objects are let go without a call into
// the editor (their references are left to the process) and read empty afterwards.
void AbandonKeptObjects() noexcept;

}  // namespace entry
