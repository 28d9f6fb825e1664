// The collection of huge documents through real COM under Wine: the simulated editor's server
// (RaloHostCom.dll, next to this program) holds the document, the library's COM client reads it.
// Each case at n and 10 n: the time of the collection and the flattening, and the process's
// peak working set after it (cases run from the smallest up, so the peak is the case's own).
// Run by hand: wine build/win64/bin/ralo-collect-timing.exe
#include "platform/win32/com/ComHeaders.h"

#include <psapi.h>

#include <chrono>
#include <cstdio>

#include "RaloHostCom.h"
#include "TestPlatform.h"
#include "illustrator/Collection.h"
#include "illustrator/Flatten.h"
#include "illustrator/Session.h"
#include "platform/win32/com/ComApplicationFactory.h"

namespace {

template <class Fn>
Fn Find(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

double PeakMiB() {
  PROCESS_MEMORY_COUNTERS c{};
  c.cb = sizeof c;
  GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
  return static_cast<double>(c.PeakWorkingSetSize) / (1 << 20);
}

}  // namespace

int wmain() {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  wchar_t exe[MAX_PATH] = {};
  const DWORD len = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe, len);
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"RaloHostCom.dll";
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) {
    std::fprintf(stderr, "cannot load RaloHostCom.dll next to the program\n");
    return 1;
  }
  auto load = Find<RaloHostLoadHugeFn>(module, "RaloHost_LoadHuge");
  auto reg = Find<RaloHostRegisterFn>(module, "DllRegisterServer");
  auto unreg = Find<RaloHostRegisterFn>(module, "DllUnregisterServer");
  auto invokes = Find<RaloHostInvokeTotalFn>(module, "RaloHost_InvokeTotal");
  auto reset = Find<RaloHostResetFn>(module, "RaloHost_Reset");
  if (!load || !reg || !unreg || !invokes || !reset || reg() != S_OK) {
    std::fprintf(stderr, "RaloHostCom.dll lacks its test interface or cannot be registered\n");
    return 1;
  }
  TestPlatform platform;
  platform::SetCurrent(&platform);
  struct Case {
    const char* name;
    int kind, n;
  } cases[] = {{"selected items", 0, 1000}, {"selected items", 0, 10000},  {"compound sub-paths", 1, 1000},
               {"compound sub-paths", 1, 10000}, {"group items", 2, 1000}, {"group items", 2, 10000},
               {"path points", 3, 10000},     {"path points", 3, 100000},   {"nested groups", 4, 1000},
               {"nested groups", 4, 10000}};
  std::printf("%-20s %8s %10s %12s %10s\n", "case", "n", "ms", "invokes", "peak MiB");
  for (const Case& c : cases) {
    if (load(c.kind, c.n) != 1) return 1;
    reset();
    win32::ComApplicationFactory factory;
    illustrator::ResetSession();
    illustrator::SetApplicationFactory(&factory);
    illustrator::CollectLengths = true;
    illustrator::CollectGeometry = true;
    const auto start = std::chrono::steady_clock::now();
    illustrator::CollectFromDocument();
    illustrator::FlattenShapes(5, 0.001);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const int shapes = illustrator::ShapeData.count;
    illustrator::ShapeData = {};
    illustrator::ResetSession();
    illustrator::SetApplicationFactory(nullptr);
    std::printf("%-20s %8d %10.1f %12d %10.1f%s\n", c.name, c.n, ms, invokes(), PeakMiB(),
                shapes > 0 ? "" : "  (nothing collected)");
  }
  load(0, 0);
  unreg();
  platform::SetCurrent(nullptr);
  return 0;
}
