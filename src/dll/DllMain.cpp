// The library's entry points: DllMain records the module handle and nothing else; the first
// Ralo_Starter call sets the Win32 platform up and loads the language tables, and every call runs
// under the export's gate (crash guard, one thread).
#include "platform/win32/WinApi.h"

#include <cstdint>
#include <string>

#include "entry/ToolRegistry.h"
#include "illustrator/GeometryModel.h"
#include "illustrator/Session.h"
#include "platform/Platform.h"
#include "platform/win32/com/ComApplicationFactory.h"
#include "platform/win32/SehGuard.h"
#include "peers/win32/Win32Platform.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/EventLoop.h"

namespace {
HINSTANCE g_module = nullptr;
win32::Win32Platform* g_platform = nullptr;
win32::ExportGate g_gate;
// The editor is reached through COM: created on the first session check, kept until unload.
win32::ComApplicationFactory* g_editor = nullptr;

// Automation objects the library still holds at unload are let go without calling into COM
// under the loader lock: their references are left to the process. The collection and the
// editor's application object are the library's; what each tool keeps, its registry row names.
void AbandonAutomationObjects() {
  auto* kept = new illustrator::TShapeData(std::move(illustrator::ShapeData));
  (void)kept;
  auto* app = new illustrator::ObjectRef(std::move(illustrator::IllustratorApp));
  (void)app;
  entry::AbandonKeptObjects();
  illustrator::ResetSession();
}

// Once, on the first call and before any tool runs: the platform, the editor's factory and the
// language tables, read exactly as the windows and messages show them.
void StartOnce() {
  if (g_platform) return;
  g_platform = new win32::Win32Platform(g_module);
  platform::SetCurrent(g_platform);
  g_editor = new win32::ComApplicationFactory();
  illustrator::SetApplicationFactory(g_editor);
  ui::LoadLanguageTables();
}
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      // Under the loader lock nothing more than the module handle: the first call does the rest.
      g_module = instance;
      DisableThreadLibraryCalls(instance);
      break;
    case DLL_PROCESS_DETACH:
      // At process exit (reserved set) the system takes everything back; an explicit unload tidies
      // up the module's windows, classes and pending calls, whose code goes away with it.
      // Never a call into COM under the loader lock: the automation objects are let go either way
      // (at process exit the editor's objects may be gone already).
      try {
        AbandonAutomationObjects();
      } catch (...) {
      }
      if (!reserved && g_platform) {
        try {
          illustrator::SetApplicationFactory(nullptr);
          vcl::EventLoop::Instance().Reset();
          platform::SetCurrent(nullptr);
          delete g_platform;
        } catch (...) {
        }
        g_platform = nullptr;
      }
      break;
    default:
      break;
  }
  return TRUE;
}

// The host's one call: opens the tool of FunctionID. Nothing escapes it, neither a C++ exception
// nor a fault of this module's code; both are written to the crash log.
extern "C" void Ralo_Starter(int32_t FunctionID) {
  try {
    std::string what = "Ralo_Starter(" + std::to_string(FunctionID) + ")";
    const bool faultedBefore = g_gate.Faulted();
    g_gate.Run(
        [FunctionID] {
          StartOnce();
          entry::RunStarter(FunctionID);
        },
        what);
    // A fault just caught: the host's windows are enabled again and the library's are hidden.
    if (!faultedBefore && g_gate.Faulted() && g_platform) g_platform->RecoverAfterFault();
  } catch (...) {
  }
}
