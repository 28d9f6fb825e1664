// Loading the language tables from a full language file and translating a large window with the
// Win32 platform (the profile functions), for a run under Wine: `wine ralo-language-timing.exe`.
// Prints the mean time of each, in the form of the native benchmarks.
#include "platform/win32/WinApi.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "../LanguageFile.h"
#include "peers/win32/Win32Platform.h"
#include "ui/LanguageTables.h"
#include "ui/vcl/Form.h"

namespace {

double NowMs() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

template <typename F>
void Time(const char* name, int iterations, F&& f) {
  f();  // warm the profile cache
  const double start = NowMs();
  for (int i = 0; i < iterations; ++i) f();
  std::printf("%-28s %10.3f ms %10d\n", name, (NowMs() - start) / iterations, iterations);
}

}  // namespace

int wmain() {
  win32::Win32Platform platform(GetModuleHandleW(nullptr));
  platform::SetCurrent(&platform);
  CreateDirectoryW(L"c:\\Ralo", nullptr);
  CreateDirectoryW(L"c:\\Ralo\\ini", nullptr);
  {
    std::ofstream out("c:\\Ralo\\ini\\LangAI.ini", std::ios::binary);
    WriteFullLanguageFile(out, 60);
  }
  std::printf("%-28s %13s %10s\n", "Benchmark", "Time", "Iterations");
  Time("LoadLanguageTables", 20, [] { ui::LoadLanguageTables(); });
  vcl::Form form(nullptr, "TLargeFm");
  for (int i = 0; i < 200; ++i) {
    auto* b = new vcl::Button(&form);
    b->Name = "Button" + std::to_string(i);
    b->SetParent(&form);
  }
  Time("TranslateLargeWindow", 20, [&] { ui::TranslateForm(form); });
  DeleteFileW(L"c:\\Ralo\\ini\\LangAI.ini");
  platform::SetCurrent(nullptr);
  return 0;
}
