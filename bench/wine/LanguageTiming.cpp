// Loading the language tables from a full language file and translating a large window with the
// Win32 platform (the profile functions), for a run under Wine: `wine ralo-language-timing.exe`.
// Prints the mean time of each, in the form of the native benchmarks.
#include "platform/win32/WinApi.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/win32/Win32Platform.h"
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
    auto table = [&](const std::string& section, int count) {
      out << "[" << section << "]\r\n";
      for (int i = 0; i < count; ++i) out << ui::IndexKey(i) << "=Translated entry " << i << "\r\n";
    };
    table("Errors", 101);
    table("ButtonCapAItions", 11);
    table("Units", 11);
    table("Functions", 51);
    for (int n = 0; n < 47; ++n) table("ProgressCaptions" + std::to_string(n), 40);
    out << "[TLargeFm]\r\n-1=Large\r\n";
    for (int i = 0; i < 200; ++i) out << ui::NameKey("Button" + std::to_string(i)) << "=Caption " << i << "\r\n";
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
