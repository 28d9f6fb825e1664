// The library's entry points: DllMain sets the Win32 platform up and loads the language tables;
// Ralo_Starter runs one call of the host under the crash guard.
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
#include "tools/edit/ReplaceForm.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/EventLoop.h"

namespace {
win32::Win32Platform* g_platform = nullptr;
// The editor is reached through COM: created on the first session check, kept until unload.
win32::ComApplicationFactory* g_editor = nullptr;

// Automation objects the library still holds at unload are let go without calling into COM
// under the loader lock: their references are left to the process.
void AbandonAutomationObjects() {
  auto* kept = new illustrator::TShapeData(std::move(illustrator::ShapeData));
  (void)kept;
  auto* app = new illustrator::ObjectRef(std::move(illustrator::IllustratorApp));
  (void)app;
  auto* master = new illustrator::Variant(std::move(tools::MasterShape));
  (void)master;
  illustrator::ResetSession();
}
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(instance);
      try {
        // Nothing here makes a window or loads a library: the platform does that on first use.
        // The language tables are read with the kernel's profile functions only.
        g_platform = new win32::Win32Platform(instance);
        platform::SetCurrent(g_platform);
        g_editor = new win32::ComApplicationFactory();
        illustrator::SetApplicationFactory(g_editor);
        ui::LoadLanguageTables();
      } catch (...) {
      }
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
      if (!reserved) {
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
    if (!g_platform) return;
    std::string what = "Ralo_Starter(" + std::to_string(FunctionID) + ")";
    bool ok = win32::RunGuarded([FunctionID] { entry::RunStarter(FunctionID); }, what);
    if (!ok && win32::LastGuardedFault() != 0) g_platform->RecoverAfterFault();
  } catch (...) {
  }
}
