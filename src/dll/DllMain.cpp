// The library's entry points: DllMain sets the Win32 platform up and loads the language tables;
// Ralo_Starter runs one call of the host under the crash guard.
#include "platform/win32/WinApi.h"

#include <cstdint>
#include <string>

#include "entry/Entry.h"
#include "platform/Platform.h"
#include "platform/win32/SehGuard.h"
#include "platform/win32/Win32Platform.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/EventLoop.h"

namespace {
win32::Win32Platform* g_platform = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(instance);
      try {
        // Nothing here makes a window or loads a library: the platform does that on first use.
        // The language tables are read with the kernel's profile functions only.
        g_platform = new win32::Win32Platform(instance);
        platform::SetCurrent(g_platform);
        ui::LoadLanguageTables();
      } catch (...) {
      }
      break;
    case DLL_PROCESS_DETACH:
      // At process exit (reserved set) the system takes everything back; an explicit unload tidies
      // up the module's windows, classes and pending calls, whose code goes away with it.
      if (!reserved) {
        try {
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
